// What assistive technology reads through Qt's accessibility interfaces:
// each control's role, name and states, a list's rows; and where Tab stops.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include "StdTestSupport.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/ControlQt.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Panel.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/SpinEdit.h"

namespace {

template <class T>
T* Put(TWinControl* Parent, int Left, int Top, int Width, int Height, const std::string& Text = "") {
  auto* c = new T(Parent->ParentForm());
  c->SetParent(Parent);
  c->SetBounds(Left, Top, Width, Height);
  if (!Text.empty()) c->SetCaption(Text);
  return c;
}

// The control as its parent's interface lists it: children in control order.
QAccessibleInterface* Iface(TControl* C) {
  QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(ControlWidget(C->Parent()));
  for (int i = 0; i < C->Parent()->ControlCount(); ++i)
    if (C->Parent()->Controls(i) == C) return parent->child(i);
  return nullptr;
}

QString Name(TControl* C) { return Iface(C)->text(QAccessible::Name); }

TEST(AccessibleTest, ControlsTellRoleNameStatesAndRowsAndTabStopsOnlyAtFields) {
  auto form = ShownForm(500, 300);
  form->SetCaption("Settings");
  auto* panel = Put<TPanel>(form.get(), 0, 0, 500, 300, "Calls");
  panel->SetTabStop(true);  // a grouping is passed over all the same
  Put<TLabel>(panel, 10, 10, 60, 13, "Caller ID");
  auto* edit = Put<TEdit>(panel, 100, 8, 120, 21);
  Put<TLabel>(panel, 10, 40, 60, 13, "Ring Time");
  auto* spin = Put<TSpinEdit>(panel, 100, 38, 60, 21);
  auto* box = Put<TCheckBox>(panel, 10, 70, 97, 17, "Include");
  auto* refresh = Put<TSpeedButton>(panel, 250, 8, 23, 22);
  refresh->SetHint("Refresh List|Looks again");
  auto* picture = Put<TImage>(panel, 300, 8, 32, 32);
  auto* contacts = Put<TLabel>(panel, 250, 84, 60, 13, "Contacts");
  auto* list = Put<TListBox>(panel, 250, 100, 200, 80);
  for (int i = 0; i < 1000; ++i) list->Items()->Add("line " + std::to_string(i));
  Application->ProcessMessages();

  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(ControlWidget(form.get()));
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Settings");
  EXPECT_EQ(Iface(panel)->role(), QAccessible::Grouping);
  EXPECT_EQ(Name(panel), "Calls");
  EXPECT_EQ(Iface(contacts)->role(), QAccessible::StaticText);
  EXPECT_EQ(Name(contacts), "Contacts");
  EXPECT_EQ(Iface(edit)->role(), QAccessible::EditableText);
  EXPECT_EQ(Name(edit), "Caller ID");  // the label left of it
  EXPECT_EQ(Iface(spin)->role(), QAccessible::SpinBox);
  EXPECT_EQ(Name(spin), "Ring Time");
  EXPECT_EQ(Iface(list)->role(), QAccessible::List);
  EXPECT_EQ(Name(list), "Contacts");  // the label above it
  EXPECT_EQ(Iface(refresh)->role(), QAccessible::Button);
  EXPECT_EQ(Name(refresh), "Refresh List");  // only a glyph: what its hint says
  EXPECT_EQ(Iface(picture)->role(), QAccessible::Graphic);
  EXPECT_EQ(Iface(box)->role(), QAccessible::CheckBox);
  EXPECT_EQ(Name(box), "Include");

  box->SetChecked(true);
  EXPECT_TRUE(Iface(box)->state().checked);
  contacts->SetEnabled(false);
  EXPECT_TRUE(Iface(contacts)->state().disabled);
  edit->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(Iface(edit)->state().focused);

  // Rows: every line, read when asked; a row keeps its line as lines arrive above.
  QAccessibleInterface* rows = Iface(list);
  ASSERT_EQ(rows->childCount(), 1000);
  EXPECT_EQ(rows->child(999)->text(QAccessible::Name), "line 999");
  EXPECT_EQ(rows->child(999)->role(), QAccessible::ListItem);
  EXPECT_TRUE(rows->child(999)->state().offscreen);
  list->SetItemIndex(2);
  QAccessibleInterface* second = rows->child(2);
  EXPECT_TRUE(second->state().selected);
  list->Items()->Insert(0, "newest");
  EXPECT_EQ(second->text(QAccessible::Name), "line 2");
  EXPECT_EQ(rows->indexOfChild(second), 3);
  EXPECT_EQ(rows->child(0)->text(QAccessible::Name), "newest");
  list->Items()->Delete(3);
  EXPECT_EQ(rows->childCount(), 1000);

  // Tab: the fields in tab order, past the panel, the labels and the picture.
  std::vector<TWinControl*> stops;
  for (int i = 0; i < 5; ++i) {
    form->SelectNext(form->ActiveControl(), true, true);
    stops.push_back(form->ActiveControl());
  }
  EXPECT_EQ(stops, (std::vector<TWinControl*>{spin, box, list, edit, spin}));
}

}  // namespace
