// A list box as Qt's accessibility sees it: a list whose rows tell their
// text. A row's interface is made only when something asks for it (a list
// may hold very many lines) and stays with its line while lines come and go
// above it.
#include <QAccessible>
#include <QWidget>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/controls/AccessibleQt.h"
#include "platform/controls/AccessibleWidgetQt.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/QtText.h"

namespace {

void Tell(QAccessibleInterface* Interface, QAccessible::Event Event) {
  QAccessibleEvent event(Interface, Event);
  QAccessible::updateAccessibility(&event);
}

class TListAccessible;

// One line of a list box. It holds its list and a row index, and the index is updated by RowsMoved
// as lines are inserted or removed above it.
class TListRowAccessible : public QAccessibleInterface {
 public:
  TListRowAccessible(TListAccessible* List, int Row) : FList(List), FRow(Row) {}
  int Row() const { return FRow; }
  void SetRow(int Row) { FRow = Row; }
  // Lets indexOfChild check that a row belongs to the list being asked.
  const TListAccessible* List() const { return FList; }

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text Text) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;

 private:
  // Null when the list is gone or the row lies at or beyond Count, e.g. after the list shrank.
  TListBox* Box() const;

  // Not owned; the list's destructor deletes the row interfaces through Qt.
  TListAccessible* FList;
  int FRow;
};

// Maps each list box to its interface, so the model's notifications can find it. Only one
// interface per box is kept, and the one constructed last wins.
std::unordered_map<const TListBox*, TListAccessible*>& Lists() {
  static std::unordered_map<const TListBox*, TListAccessible*> lists;
  return lists;
}

class TListAccessible : public TControlAccessible {
 public:
  TListAccessible(QWidget* Widget, TListBox* List) : TControlAccessible(Widget, List), FList(List) {
    Lists()[List] = this;
  }
  ~TListAccessible() override {
    // The entry is erased only while it still points to this interface. An older interface
    // destroyed after a newer one replaced it then leaves the newer entry in place.
    if (auto it = Lists().find(FList); it != Lists().end() && it->second == this) Lists().erase(it);
    for (const auto& [row, id] : FRows) QAccessible::deleteAccessibleInterface(id);
  }

  // The list, while it lives.
  TListBox* Box() const { return Control() != nullptr ? FList : nullptr; }
  bool HasFocus() const { return widget()->hasFocus(); }
  // A row counts as in sight when any part of it lies inside the client area. For example, with a
  // client height of 100, a row from Top 95 to Bottom 110 is in sight, and one from -16 to 0 is
  // not.
  bool InSight(int Row) const {
    TListBox* box = Box();
    if (box == nullptr) return false;
    const TRect r = box->ItemRect(Row);
    return r.Bottom > 0 && r.Top < box->ClientHeight();
  }

  // One child per line. Rows come from here, not from TControlAccessible::Children.
  int childCount() const override { return Box() != nullptr ? Box()->Count() : 0; }
  QAccessibleInterface* child(int Index) const override {
    TListBox* box = Box();
    return box != nullptr && Index >= 0 && Index < box->Count() ? RowInterface(Index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    auto* row = dynamic_cast<const TListRowAccessible*>(Child);
    return row != nullptr && row->List() == this ? row->Row() : -1;
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    TListBox* box = Box();
    if (box == nullptr) return nullptr;
    const TPoint p = box->ScreenToClient(TPoint{X, Y});
    if (!box->ClientRect().Contains(p) || box->Count() == 0) return nullptr;
    // All rows are taken to be as high as row 0, and max(1, ...) keeps a zero height from dividing
    // by zero. For example, TopIndex 10, p.Y 45 and height 15 give 10 + 45/15 = row 13.
    const int row = box->TopIndex() + p.Y / std::max(1, box->ItemRect(0).Height());
    return row < box->Count() ? RowInterface(row) : nullptr;
  }
  // A row has the focus only while the list widget holds the focus and some row is selected.
  QAccessibleInterface* focusChild() const override {
    TListBox* box = Box();
    if (box == nullptr || !HasFocus() || box->ItemIndex() < 0) return nullptr;
    return RowInterface(box->ItemIndex());
  }

  // Made on first use.
  QAccessibleInterface* RowInterface(int Row) const {
    if (auto it = FRows.find(Row); it != FRows.end())
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second)) return iface;
    auto* iface = new TListRowAccessible(const_cast<TListAccessible*>(this), Row);
    FRows[Row] = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }

  // A positive Delta means lines were inserted and a negative one means they were removed; for
  // removal, the row at Index is dropped first. For example, with interfaces for rows 2, 5 and 7,
  // removing at 5 with Delta -1 drops 5, moves 7 to 6 and keeps 2. Inserting at 3 with Delta +1
  // gives 2, 6 and 8.
  void RowsMoved(int Index, int Delta) {
    if (Delta < 0) DropRow(Index);
    // Built as a new map and swapped in, so shifted keys cannot collide with keys not yet moved.
    std::map<int, QAccessible::Id> moved;
    for (const auto& [row, id] : FRows) {
      const int now = row >= Index ? row + Delta : row;
      if (auto* iface = dynamic_cast<TListRowAccessible*>(QAccessible::accessibleInterface(id)))
        iface->SetRow(now);
      moved.emplace(now, id);
    }
    FRows.swap(moved);
    // A newly inserted row is announced only when it can be seen, and announcing it creates its
    // interface.
    if (Delta > 0 && QAccessible::isActive() && InSight(Index))
      Tell(RowInterface(Index), QAccessible::ObjectCreated);
  }
  // Each row is dropped one by one, so each one is announced as destroyed.
  void RowsCleared() {
    while (!FRows.empty()) DropRow(FRows.begin()->first);
  }
  // Only a row that already has an interface is told about the change.
  void RowChanged(int Index) {
    if (!QAccessible::isActive()) return;
    if (auto it = FRows.find(Index); it != FRows.end())
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second))
        Tell(iface, QAccessible::NameChanged);
  }
  // Makes the selected row's interface if needed and reports the selection. Focus is reported too,
  // but only while the list holds the focus.
  void SelectionMoved() {
    TListBox* box = Box();
    if (box == nullptr || !QAccessible::isActive() || box->ItemIndex() < 0) return;
    QAccessibleInterface* row = RowInterface(box->ItemIndex());
    Tell(row, QAccessible::Selection);
    if (HasFocus()) Tell(row, QAccessible::Focus);
  }

 private:
  // The entry is erased first and the destroyed event is sent before the interface is deleted.
  void DropRow(int Row) {
    auto it = FRows.find(Row);
    if (it == FRows.end()) return;
    const QAccessible::Id id = it->second;
    FRows.erase(it);
    if (QAccessibleInterface* iface = QAccessible::accessibleInterface(id))
      if (QAccessible::isActive()) Tell(iface, QAccessible::ObjectDestroyed);
    QAccessible::deleteAccessibleInterface(id);
  }

  TListBox* FList;
  mutable std::map<int, QAccessible::Id> FRows;  // row -> its interface
};

TListBox* TListRowAccessible::Box() const {
  TListBox* box = FList->Box();
  return box != nullptr && FRow < box->Count() ? box : nullptr;
}

bool TListRowAccessible::isValid() const { return Box() != nullptr; }

QWindow* TListRowAccessible::window() const { return FList->window(); }

QAccessibleInterface* TListRowAccessible::parent() const { return FList; }

QString TListRowAccessible::text(QAccessible::Text Text) const {
  TListBox* box = Box();
  // A row tells only its name, which is its line's text.
  if (box == nullptr || Text != QAccessible::Name) return QString();
  return QtText(box->Items()->Strings(FRow));
}

// The line's item rectangle, with its top-left mapped to the screen.
QRect TListRowAccessible::rect() const {
  TListBox* box = Box();
  if (box == nullptr) return QRect();
  const TRect r = box->ItemRect(FRow);
  const TPoint origin = box->ClientToScreen(TPoint{r.Left, r.Top});
  return QRect(origin.X, origin.Y, r.Width(), r.Height());
}

// Selected when the list's ItemIndex is this row, and focused only while the list has the focus
// too. A row out of sight is offscreen, and the list's own invisible and disabled flags carry over
// to it.
QAccessible::State TListRowAccessible::state() const {
  QAccessible::State s;
  TListBox* box = Box();
  if (box == nullptr) {
    s.invalid = true;
    return s;
  }
  s.selectable = true;
  s.focusable = true;
  if (box->ItemIndex() == FRow) {
    s.selected = true;
    if (FList->HasFocus()) s.focused = true;
  }
  if (!FList->InSight(FRow)) s.offscreen = true;
  const QAccessible::State list = FList->state();
  if (list.invisible) s.invisible = true;
  if (list.disabled) s.disabled = true;
  return s;
}

// Null until Qt has asked for the list's interface; every notification below then does nothing.
TListAccessible* ListInterface(const TListBox* List) {
  auto it = Lists().find(List);
  return it == Lists().end() ? nullptr : it->second;
}

}  // namespace

QAccessibleInterface* NewListAccessible(QWidget* Widget, TListBox* List) {
  return new TListAccessible(Widget, List);
}

void AccessibleRowsMoved(TListBox* List, int Index, int Delta) {
  if (TListAccessible* iface = ListInterface(List)) iface->RowsMoved(Index, Delta);
}

void AccessibleRowsCleared(TListBox* List) {
  if (TListAccessible* iface = ListInterface(List)) iface->RowsCleared();
}

void AccessibleRowChanged(TListBox* List, int Index) {
  if (TListAccessible* iface = ListInterface(List)) iface->RowChanged(Index);
}

void AccessibleSelectionMoved(TListBox* List) {
  if (TListAccessible* iface = ListInterface(List)) iface->SelectionMoved();
}
