// The controls as Qt's accessibility sees them: one factory for every
// control's window, and interfaces of our own for the windowless controls.
#include <QAccessible>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <unordered_map>

#include "platform/controls/AccessibleQt.h"
#include "platform/controls/AccessibleWidgetQt.h"
#include "platform/controls/ApplicationQt.h"
#include "platform/controls/ControlQt.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/QtText.h"

// Gives every TListBox window its row-aware interface in place of a plain TControlAccessible.
// ControlFactory calls it before it checks for a native widget, so a native list box gets it too.
QAccessibleInterface* NewListAccessible(QWidget* Widget, TListBox* List);

// Maps the model's roles onto Qt's roles. arClient, and any value not listed, falls through to
// QAccessible::Client.
QAccessible::Role QtAccessibleRole(TAccessibleRole Role) {
  switch (Role) {
    case arWindow: return QAccessible::Window;
    case arDialog: return QAccessible::Dialog;
    case arGrouping: return QAccessible::Grouping;
    case arPushButton: return QAccessible::Button;
    case arCheckBox: return QAccessible::CheckBox;
    case arEditableText: return QAccessible::EditableText;
    case arSpinBox: return QAccessible::SpinBox;
    case arStaticText: return QAccessible::StaticText;
    case arList: return QAccessible::List;
    case arImage: return QAccessible::Graphic;
    case arClient: break;
  }
  return QAccessible::Client;
}

// Only sets flags and never clears them. Whatever Qt already put in State stays, and the control's
// own flags are added on top. A control disabled in the model is reported disabled even while its
// widget is enabled.
void AddControlStates(QAccessible::State& State, const TControl& Control) {
  const TAccessibleStates own = Control.AccessibleStates();
  if (own & asCheckable) State.checkable = true;
  if (own & asChecked) State.checked = true;
  if (own & asMixed) State.checkStateMixed = true;
  if (own & asDefault) State.defaultButton = true;
  if (!Control.Enabled()) State.disabled = true;
}

// Only push buttons offer the press action; check boxes and every other role get none from here.
bool Pressable(const TControl& Control) { return Control.AccessibleRole() == arPushButton; }

void Press(TControl& Control) {
  // After the request has been answered: a click may show a modal window.
  TControl* control = &Control;
  // The control may be destroyed or disabled before the posted call runs. The raw pointer is
  // therefore checked with IsLiveControl, and Enabled is read again, only when the call runs.
  PostToMainLoop([control] {
    if (IsLiveControl(control) && control->Enabled())
      GuardedCall(control, [control] { control->PerformClick(); });
  });
}

// A control in the middle of its destruction already counts as gone, so no interface reads from it
// while it is torn down.
bool AccessibleControlAlive(const TControl* Control) {
  return IsLiveControl(Control) && !Control->IsDestroying();
}

namespace {

// What the hint says beyond the name (a list's "Double Click to use ...").
QString Description(const TControl& Control) {
  // Keeps the hint up to its first '|'. With no '|', find gives npos and substr keeps the whole
  // hint.
  const std::string hint = Control.Hint().substr(0, Control.Hint().find('|'));
  // Empty when the hint only repeats the name, e.g. a control without a caption whose name
  // NameFromCaption took from that same hint.
  return hint == Control.AccessibleName() ? QString() : QtText(hint);
}

// A native widget's own interface reads its text; it only needs the name,
// and so does a widget inside it (the line edit of a spin box).
void SyncNativeName(TWinControl* Control) {
  // Non-native controls are read by TControlAccessible::text. Lists are skipped because
  // ControlFactory gives them TListAccessible, which reads the name itself.
  if (!Control->Impl()->Native || Control->AccessibleRole() == arList) return;
  QWidget* widget = ControlWidget(Control);
  const QString name = QtText(Control->AccessibleName());
  // Compared first, so a repeated sync leaves the widget untouched.
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
  // Only direct children that map back to this same control take its name; a child widget of
  // another control keeps its own.
  for (QWidget* inner : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (ControlOfWidget(inner) == Control && inner->accessibleName() != name)
      inner->setAccessibleName(name);
}

// ---- windowless controls ------------------------------------------------------

class TGraphicAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // Holds a raw pointer to the control and does not own it.
  explicit TGraphicAccessible(TControl* Control) : FControl(Control) {}

  // Every accessor goes through this, so once the control is destroyed or destroying, the
  // interface answers empty or invalid.
  TControl* Control() const { return AccessibleControlAlive(FControl) ? FControl : nullptr; }
  // A windowless control has no widget of its own; its parent's widget stands in for window,
  // parent, visibility and enabled state.
  QWidget* ParentWidget() const {
    TControl* c = Control();
    return c != nullptr && c->Parent() != nullptr ? ControlWidget(c->Parent()) : nullptr;
  }

  bool isValid() const override { return Control() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    QWidget* parent = ParentWidget();
    return parent != nullptr ? parent->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    QWidget* parent = ParentWidget();
    return parent != nullptr ? QAccessible::queryAccessibleInterface(parent) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text Text) const override {
    TControl* c = Control();
    if (c == nullptr) return QString();
    if (Text == QAccessible::Name) return QtText(c->AccessibleName());
    if (Text == QAccessible::Description) return Description(*c);
    return QString();
  }
  // The control's client origin is mapped to the screen, and the size is taken from Width and
  // Height. For example, an origin at (100, 200) on screen with an 80 by 20 control gives
  // QRect(100, 200, 80, 20).
  QRect rect() const override {
    TControl* c = Control();
    if (c == nullptr) return QRect();
    const TPoint origin = c->ClientToScreen(TPoint{0, 0});
    return QRect(origin.X, origin.Y, c->Width(), c->Height());
  }
  QAccessible::Role role() const override {
    TControl* c = Control();
    return c != nullptr ? QtAccessibleRole(c->AccessibleRole()) : QAccessible::NoRole;
  }
  // Reports invalid when the control is gone or has no parent widget. It is invisible when either
  // the control or its parent is hidden, and disabled when the parent widget is. AddControlStates
  // then adds the control's own disabled state and flags.
  QAccessible::State state() const override {
    QAccessible::State s;
    TControl* c = Control();
    QWidget* parent = ParentWidget();
    if (c == nullptr || parent == nullptr) {
      s.invalid = true;
      return s;
    }
    if (!c->Visible() || !parent->isVisible()) s.invisible = true;
    if (!parent->isEnabled()) s.disabled = true;
    AddControlStates(s, *c);
    return s;
  }

  // The action interface is handed out only for push buttons; for any other control Qt sees no
  // actions.
  void* interface_cast(QAccessible::InterfaceType Type) override {
    TControl* c = Control();
    if (Type == QAccessible::ActionInterface && c != nullptr && Pressable(*c))
      return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& Action) override {
    // Any action name other than press is ignored.
    if (TControl* c = Control(); c != nullptr && Action == pressAction()) Press(*c);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  TControl* FControl;
};

// The interfaces of windowless controls, made when first asked for.
std::unordered_map<const TControl*, QAccessible::Id>& GraphicInterfaces() {
  // Keyed by control pointer and holding only Qt ids. The interfaces themselves live in Qt's
  // registry and are reached through those ids.
  static std::unordered_map<const TControl*, QAccessible::Id> ids;
  return ids;
}

// Reuses the registered interface while Qt still knows its id. If Qt has deleted it, a new
// interface is made and the entry is overwritten.
QAccessibleInterface* GraphicInterface(TControl* Control) {
  auto& ids = GraphicInterfaces();
  if (auto it = ids.find(Control); it != ids.end())
    if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second)) return iface;
  auto* iface = new TGraphicAccessible(Control);
  ids[Control] = QAccessible::registerAccessibleInterface(iface);
  return iface;
}

// The interface the control has now, without making one.
QAccessibleInterface* ExistingInterface(const TControl* Control) {
  // For a window control, Qt is asked only while accessibility is active; otherwise nothing is
  // returned and nothing is built.
  if (auto* win = dynamic_cast<const TWinControl*>(Control)) {
    if (QAccessible::isActive()) return QAccessible::queryAccessibleInterface(ControlWidget(win));
    return nullptr;
  }
  auto& ids = GraphicInterfaces();
  auto it = ids.find(Control);
  // A windowless control that Children has never listed has no entry here and gives nullptr.
  return it == ids.end() ? nullptr : QAccessible::accessibleInterface(it->second);
}

// Returns nullptr for a widget that is not a control's own widget (such as the line edit inside a
// spin box) and for a control being destroyed. Qt then uses whatever other interface it has for
// that widget.
QAccessibleInterface* ControlFactory(const QString&, QObject* Object) {
  auto* widget = qobject_cast<QWidget*>(Object);
  TWinControl* control = ControlOfWidget(widget);
  if (control == nullptr || ControlWidget(control) != widget || control->IsDestroying())
    return nullptr;
  if (auto* list = dynamic_cast<TListBox*>(control)) return NewListAccessible(widget, list);
  if (control->Impl()->Native) return nullptr;  // Qt's own, named by SyncNativeName
  return new TControlAccessible(widget, control);
}

}  // namespace

// ---- windows of controls ------------------------------------------------------

TControlAccessible::TControlAccessible(QWidget* Widget, TWinControl* Control)
    : QAccessibleWidget(Widget, QtAccessibleRole(Control->AccessibleRole())), FControl(Control) {}

TWinControl* TControlAccessible::Control() const {
  return AccessibleControlAlive(FControl) ? FControl : nullptr;
}

// Both the widget, as Qt judges it, and the control must still be alive.
bool TControlAccessible::isValid() const { return QAccessibleWidget::isValid() && Control() != nullptr; }

// The role is read again on each call, so a role that changes after construction is still reported
// correctly.
QAccessible::Role TControlAccessible::role() const {
  TWinControl* c = Control();
  return c != nullptr ? QtAccessibleRole(c->AccessibleRole()) : QAccessible::NoRole;
}

QString TControlAccessible::text(QAccessible::Text Text) const {
  TWinControl* c = Control();
  if (c == nullptr) return QString();
  if (Text == QAccessible::Name) return QtText(c->AccessibleName());
  if (Text == QAccessible::Description) return Description(*c);
  // Every other text kind comes from Qt's widget interface.
  return QAccessibleWidget::text(Text);
}

QAccessible::State TControlAccessible::state() const {
  // Starts from Qt's widget state, which already tells enabled, visible and focused.
  QAccessible::State s = QAccessibleWidget::state();
  if (TWinControl* c = Control()) {
    // Our windows take the focus from the form, never from Qt's own Tab chain.
    s.focusable = c->IsTabStop() || widget()->hasFocus();
    AddControlStates(s, *c);
  }
  return s;
}

// Rebuilt on every call, in control order. Windowless children get interfaces through
// GraphicInterface, which creates them. Window children that are top-level windows are left out.
// Then come widgets that belong to no control. childCount, child and indexOfChild each rebuild the
// list, so their indices agree only while the children stay unchanged between calls.
std::vector<QAccessibleInterface*> TControlAccessible::Children() const {
  std::vector<QAccessibleInterface*> result;
  TWinControl* c = Control();
  if (c == nullptr) return result;
  for (int i = 0; i < c->ControlCount(); ++i) {
    TControl* child = c->Controls(i);
    auto* win = dynamic_cast<TWinControl*>(child);
    if (win == nullptr) {
      result.push_back(GraphicInterface(child));
      continue;
    }
    if (ControlWidget(win)->isWindow()) continue;
    // Names are synced before Qt reads the child's interface.
    SyncNativeName(win);
    // A window child for which Qt gives no interface is left out, shifting the indices of those
    // after it.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(ControlWidget(win)))
      result.push_back(iface);
  }
  // Widgets inside our window that belong to no control (a capture window).
  for (QObject* o : widget()->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // Skips windows, and widgets that belong to a control; the first loop already counted those.
    if (w == nullptr || w->isWindow() || ControlOfWidget(w) != nullptr) continue;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w)) result.push_back(iface);
  }
  return result;
}

int TControlAccessible::childCount() const { return int(Children().size()); }

QAccessibleInterface* TControlAccessible::child(int Index) const {
  const std::vector<QAccessibleInterface*> children = Children();
  // An index out of range gives nullptr.
  return Index >= 0 && Index < int(children.size()) ? children[size_t(Index)] : nullptr;
}

// Compares interface pointers and returns -1 for anything that is not a child now.
int TControlAccessible::indexOfChild(const QAccessibleInterface* Child) const {
  const std::vector<QAccessibleInterface*> children = Children();
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] == Child) return int(i);
  return -1;
}

QStringList TControlAccessible::actionNames() const {
  QStringList names = QAccessibleWidget::actionNames();
  // The press action is put before Qt's own actions.
  if (TWinControl* c = Control(); c != nullptr && Pressable(*c)) names.prepend(pressAction());
  return names;
}

// Press is handled here only for a pressable control. Other names, and press on any other control,
// go to Qt's widget handling.
void TControlAccessible::doAction(const QString& Action) {
  TWinControl* c = Control();
  if (c != nullptr && Action == pressAction() && Pressable(*c))
    Press(*c);
  else
    QAccessibleWidget::doAction(Action);
}

// ---- notifications from the model -------------------------------------------

void InstallControlAccessibility() {
  // The static local installs the factory once per process, however often this is called.
  static const bool installed = (QAccessible::installFactory(ControlFactory), true);
  (void)installed;
}

// Only windowless controls have entries in this map; a window control's interface is tied to its
// widget. The entry is erased first, so GraphicInterface cannot hand out the id again.
void AccessibleControlGone(const TControl* Control) {
  auto& ids = GraphicInterfaces();
  auto it = ids.find(Control);
  if (it == ids.end()) return;
  const QAccessible::Id id = it->second;
  ids.erase(it);
  // After the application the interfaces went with it.
  if (QCoreApplication::instance() == nullptr) return;
  // Clients are told the object is destroyed before its interface is deleted, while the interface
  // can still be read.
  if (QAccessibleInterface* iface = QAccessible::accessibleInterface(id)) {
    QAccessibleEvent gone(iface, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&gone);
  }
  QAccessible::deleteAccessibleInterface(id);
}

void AccessibleWindowCreated(TWinControl* Control) { SyncNativeName(Control); }

// A label's text names the fields beside it, so when a static text changes, every window sibling
// is resynced; LabelBeside may pick this label for any of them.
void AccessibleTextChanged(TControl* Control) {
  if (auto* win = dynamic_cast<TWinControl*>(Control)) SyncNativeName(win);
  if (Control->AccessibleRole() == arStaticText && Control->Parent() != nullptr) {
    // A label names the fields it stands beside.
    TWinControl* parent = Control->Parent();
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* win = dynamic_cast<TWinControl*>(parent->Controls(i))) SyncNativeName(win);
  }
  if (!QAccessible::isActive()) return;
  auto* win = dynamic_cast<TWinControl*>(Control);
  // Native widgets are skipped here.
  if (win != nullptr && win->Impl()->Native) return;  // Qt tells its own text
  // Only an interface that already exists is told; a control nobody has asked about sends nothing.
  if (QAccessibleInterface* iface = ExistingInterface(Control)) {
    QAccessibleEvent renamed(iface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
  }
}

// Only windowless controls are reported, through an interface already made.
void AccessibleStateChanged(TControl* Control) {
  // A window's widget tells its own enabled state.
  if (!QAccessible::isActive() || dynamic_cast<TWinControl*>(Control) != nullptr) return;
  if (QAccessibleInterface* iface = ExistingInterface(Control)) {
    // The state in this event marks which flags changed, not their values. Only disabled is
    // marked, so a change in visibility alone is reported as a change of disabled.
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(iface, changed);
    QAccessible::updateAccessibility(&event);
  }
}
