// The skinned controls as assistive technology reads them: a button by its
// caption or, showing only a glyph, by its hint, with its default state and
// a press that clicks it; a panel by a caption only when it draws one.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include "platform/controls/Application.h"
#include "platform/controls/ControlQt.h"
#include "platform/controls/Form.h"
#include "widgets/sk/SkButton.h"
#include "widgets/sk/SkPanel.h"

namespace {

QAccessibleInterface* Iface(TWinControl* C) { return QAccessible::queryAccessibleInterface(ControlWidget(C)); }

TEST(SkAccessibleTest, ButtonsAndPanelsTellRoleNameAndDefault) {
  TForm form(nullptr);
  auto* slot = new TSkPanel(&form);
  slot->SetParent(&form);
  slot->SetCaption("SkPanel4");
  slot->SetShowCaption(false);
  auto* snapshot = new TSkButton(&form);
  snapshot->SetParent(slot);
  snapshot->SetHint("Snapshot");
  auto* chat = new TSkButton(&form);
  chat->SetParent(slot);
  chat->SetCaption("Chat");
  int clicks = 0;
  chat->SetOnClick([&clicks](TObject*) { ++clicks; });
  form.Show();

  EXPECT_EQ(Iface(slot)->role(), QAccessible::Grouping);
  EXPECT_EQ(Iface(slot)->text(QAccessible::Name), "");
  EXPECT_EQ(Iface(snapshot)->role(), QAccessible::Button);
  EXPECT_EQ(Iface(snapshot)->text(QAccessible::Name), "Snapshot");
  EXPECT_EQ(Iface(chat)->text(QAccessible::Name), "Chat");
  EXPECT_FALSE(Iface(chat)->state().defaultButton);
  chat->SetDefault(true);
  EXPECT_TRUE(Iface(chat)->state().defaultButton);

  Iface(chat)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 0);  // once the request has been answered
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  chat->SetEnabled(false);
  EXPECT_TRUE(Iface(chat)->state().disabled);
}

}  // namespace
