#pragma once
// Platform-internal: the accessible interface of a control's window, shared
// by the factory (AccessibleBridge.cpp) and the list (AccessibleList.cpp).
#include <QAccessibleWidget>

#include <vector>

#include "platform/controls/Control.h"

QAccessible::Role QtAccessibleRole(TAccessibleRole Role);
// Adds the states the control knows itself (checked, default, disabled).
void AddControlStates(QAccessible::State& State, const TControl& Control);
// A push button offers the press action: a click once the request has been
// answered, when it is still enabled.
bool Pressable(const TControl& Control);
void Press(TControl& Control);
// The control still lives and is not being destroyed.
bool AccessibleControlAlive(const TControl* Control);

class TControlAccessible : public QAccessibleWidget {
 public:
  TControlAccessible(QWidget* Widget, TWinControl* Control);

  // The control, while it lives; nullptr once it is being destroyed.
  TWinControl* Control() const;

  bool isValid() const override;
  QAccessible::Role role() const override;
  QString text(QAccessible::Text Text) const override;
  QAccessible::State state() const override;
  // The control's children in control order, windowless ones included.
  int childCount() const override;
  QAccessibleInterface* child(int Index) const override;
  int indexOfChild(const QAccessibleInterface* Child) const override;
  QStringList actionNames() const override;
  void doAction(const QString& Action) override;

 private:
  std::vector<QAccessibleInterface*> Children() const;

  TWinControl* FControl;
};
