/*
 * Implements the windowed control. Each TWinControl owns a QWidget and a QObject that hosts its
 * timers. It keeps its children in FControls, in hit-test order, and its windowed children in
 * FTabList, in tab order, and it lays out its aligned children. InsertControl and RemoveControl
 * keep both lists, the widget parents and the form's active control in step, and the destructor
 * deletes the children before the widget. Layout goes through Realign, which waits while
 * DisableAlign is held or while the control is loading, and then through AlignNow and
 * AlignControls. Invalidate, Repaint and Update move to the main thread when called from another
 * thread.
 */
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/base/InputHold.h"
#include "platform/base/MainThread.h"
#include "platform/controls/AccessibleQt.h"
#include "platform/controls/Control.h"
#include "platform/controls/ControlQt.h"
#include "platform/controls/CustomControl.h"
#include "platform/controls/Form.h"

namespace {

// The window of a control (and those of its windowed children) now exists:
// each windowed control hears its size once, whatever it was set to before.
void NotifyWindowCreated(TControl* Control);

}  // namespace

// Reaches the private window-created flag for the helper above.
struct TWindowCreation {
  // The flag makes this run once per control. Controls without a window are only marked. The child
  // list is copied because WMSize may add or remove children, and each child is checked to be
  // alive and still parented here before it is notified.
  static void Notify(TControl* Control) {
    if (Control->FWindowCreated) return;
    Control->FWindowCreated = true;
    auto* win = dynamic_cast<TWinControl*>(Control);
    if (win == nullptr) return;
    GuardedCall(win, [win] { win->WMSize(); });
    AccessibleWindowCreated(win);
    std::vector<TControl*> children(win->FControls);
    for (TControl* child : children)
      if (IsLiveControl(child) && child->Parent() == win) Notify(child);
  }
  static bool Created(const TControl* Control) { return Control->FWindowCreated; }
};

namespace {
void NotifyWindowCreated(TControl* Control) { TWindowCreation::Notify(Control); }
}  // namespace

// Used by the form when it is first shown or rendered.
void NotifyControlWindowCreated(TControl* Control) { NotifyWindowCreated(Control); }

// The widget is opaque and has no system background because the control paints every pixel itself.
// Mouse tracking delivers moves even with no button held, and the widget takes no keyboard focus
// of its own.
TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), FImpl(std::make_unique<TWinControlImpl>()) {
  FImpl->Owner = this;
  FImpl->TimerHost = new QObject();
  auto* widget = new QWidget();
  widget->setAttribute(Qt::WA_OpaquePaintEvent);
  widget->setAttribute(Qt::WA_NoSystemBackground);
  widget->setMouseTracking(true);
  widget->setFocusPolicy(Qt::NoFocus);
  FImpl->Widget = widget;
  InstallBridge(this, widget);
  InstallControlAccessibility();
}

// Destroying runs first, so RemoveControl skips realigning while children leave. Timers are
// stopped and disconnected so no tick reaches WMTimer during destruction, and the timer host,
// which parents them, is deleted later.
TWinControl::~TWinControl() {
  Destroying();
  for (auto& [id, timer] : FImpl->Timers) {
    timer->stop();
    timer->disconnect();
  }
  FImpl->Timers.clear();
  FImpl->TimerHost->deleteLater();
  if (TCustomForm* form = ParentForm(); form != nullptr && form != this) {
    if (form->FActiveControl == this) form->FActiveControl = nullptr;
  }
  // Children go first, last one first; each leaves its owner's list too.
  // A child leaves this parent in its own destructor, after its own part has
  // ended: a control whose thread still reads its parent (an animator's
  // timer) has stopped that thread by the time the parent is gone.
  while (!FControls.empty()) delete FControls.back();
  if (Parent() != nullptr) Parent()->RemoveControl(this);
  QWidget* widget = FImpl->Widget;
  // FImpl->Widget is cleared before the delete, so code reached while the widget is deleted finds
  // no widget.
  FImpl->Widget = nullptr;
  delete widget;
}

// The child's widget copies the child's bounds and visibility here, because SetVisible leaves the
// widget alone while the control has no parent.
void TWinControl::InsertControl(TControl* AControl) {
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.push_back(win);
    QWidget* w = win->FImpl->Widget;
    w->setParent(FImpl->Widget);
    w->setGeometry(win->Left(), win->Top(), win->Width(), win->Height());
    w->setVisible(win->Visible());
  }
  AControl->CMParentColorChanged();
  AControl->CMParentFontChanged();
  if (AControl->FParentShowHint) {
    AControl->SetShowHint(ShowHint());
    // After SetShowHint, FParentShowHint is set back to true, so the child keeps following its
    // parent's hint.
    AControl->FParentShowHint = true;
  }
  // When this window already exists, the new child hears of its own window now.
  if (TWindowCreation::Created(this)) NotifyWindowCreated(AControl);
  if (AControl->Align() != alNone) Realign();
  Invalidate();
}

// A control that is not a child here is ignored.
void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  FControls.erase(it);
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), win), FTabList.end());
    if (TCustomForm* form = ParentForm()) {
      // The focus cannot stay on a control that leaves the form.
      for (TControl* c = form->FActiveControl; c != nullptr; c = c->Parent())
        if (c == win) {
          form->FActiveControl = nullptr;
          break;
        }
    }
    if (QWidget* w = win->FImpl->Widget) {
      w->hide();
      w->setParent(nullptr);
    }
  }
  AControl->FParent = nullptr;
  // A child that leaves stops holding the mouse capture.
  if (CaptureControl() == AControl) SetCaptureControl(nullptr);
  if (!IsDestroying()) {
    if (AControl->Align() != alNone) Realign();
    Invalidate();
  }
}

// The search runs last to first, so the control added last wins where controls overlap.
TControl* TWinControl::ControlAtPos(TPoint Point, bool AllowDisabled, bool AllowWinControls) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!AllowWinControls && dynamic_cast<TWinControl*>(c) != nullptr) continue;
    if (!c->Visible() || (!AllowDisabled && !c->Enabled())) continue;
    if (c->BoundsRect().Contains(Point)) return c;
  }
  return nullptr;
}

int TWinControl::TabOrder() const {
  // Before it has a parent, the control reports the position it asked for. A control missing from
  // its parent's tab list reports -1.
  if (Parent() == nullptr) return FWantedTabOrder;
  const auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
  // While loading, the value is only stored; FixupTabList places it later.
  if (IsLoading() || Parent() == nullptr) {
    FWantedTabOrder = Value;
    return;
  }
  auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  const int count = int(list.size());
  if (Value < 0) Value = 0;
  // Values are clamped to the list. With three tab stops, 7 becomes 2 (last) and -4 becomes 0.
  if (Value >= count) Value = count - 1;
  list.erase(it);
  list.insert(list.begin() + Value, this);
}

// Example: list [A,B,C] with A wanting 2, B wanting 2 and C wanting -1. A takes slot 2, B (slot
// taken) and C go to rest, and the free slots 0 and 1 fill in order, giving [B,C,A]. The free
// slots always match the size of rest.
void TWinControl::FixupTabList() {
  // Children read from a layout asked for tab positions; place each at the
  // position it asked for, the others keep their order.
  std::vector<TWinControl*> result(FTabList.size(), nullptr);
  std::vector<TWinControl*> rest;
  for (TWinControl* c : FTabList) {
    int wanted = c->FWantedTabOrder;
    if (wanted >= 0 && wanted < int(result.size()) && result[size_t(wanted)] == nullptr)
      result[size_t(wanted)] = c;
    else
      rest.push_back(c);
  }
  size_t next = 0;
  for (auto& slot : result)
    if (slot == nullptr) slot = rest[next++];
  FTabList = result;
}

void TWinControl::SetTabStop(bool Value) { FTabStop = Value; }

bool TWinControl::CanFocus() const {
  TCustomForm* form = ParentForm();
  if (form == nullptr) return false;
  // Every control from this one up to the form must be visible and enabled; the form itself is not
  // checked.
  for (const TControl* c = this; c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  TCustomForm* form = ParentForm();
  if (form == nullptr || !CanFocus())
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  form->SetActiveControl(this);
}

bool TWinControl::Focused() const {
  TCustomForm* form = ParentForm();
  // The control counts as focused only while its form is active and names it as the active
  // control.
  return form != nullptr && form->Active() && form->ActiveControl() == this;
}

void TWinControl::Realign() {
  // While alignment is disabled or the control is loading, the request is only recorded;
  // EnableAlign or Loaded carries it out.
  if (FAlignLevel > 0 || IsLoading()) {
    FAlignPending = true;
    return;
  }
  AlignNow();
}

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  // The level never goes below zero; the last EnableAlign runs a pending realign.
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FAlignPending) Realign();
}

void TWinControl::AlignNow() {
  // The raised level turns any Realign of this control during the layout into a pending flag,
  // which is cleared at the end, so layout does not recurse. The level is restored even when
  // AlignControls throws.
  ++FAlignLevel;
  try {
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    AlignControls(nullptr, rect);
  } catch (...) {
    --FAlignLevel;
    FAlignPending = false;
    throw;
  }
  --FAlignLevel;
  FAlignPending = false;
}

void TWinControl::AdjustClientRect(TRect&) {}

namespace {

// Whether C1 goes before C2 among the controls of one alignment: by their
// position along the edge they stick to.
bool InsertBefore(const TControl* C1, const TControl* C2, TAlign Align) {
  // Top and left lists go by their near edge, ascending; bottom and right go by their far edge,
  // descending, so the control nearest that edge comes first. With >=, a later bottom or right
  // control that ties goes before the earlier one.
  switch (Align) {
    case alTop: return C1->Top() < C2->Top();
    case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft: return C1->Left() < C2->Left();
    case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
    default: return false;
  }
}

}  // namespace

// Edges are taken in the order top, bottom, left, right, client, and each control shrinks Rect.
// Example: in a 100x80 client, a top control 20 high gets (0,0,100,20) and Rect.Top becomes 20; a
// left control 30 wide then gets (0,20,30,60). Every alClient control gets the whole remainder.
void TWinControl::AlignControls(TControl*, TRect& Rect) {
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : FControls) {
      if (c->Align() != align || !c->Visible()) continue;
      auto pos = list.begin();
      while (pos != list.end() && !InsertBefore(c, *pos, align)) ++pos;
      list.insert(pos, c);
    }
    for (TControl* c : list) {
      // Width and height are clamped at 0 once the edges have used up the space.
      const int w = std::max(0, Rect.Right - Rect.Left);
      const int h = std::max(0, Rect.Bottom - Rect.Top);
      switch (align) {
        case alTop:
          c->SetBounds(Rect.Left, Rect.Top, w, c->Height());
          Rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(Rect.Left, Rect.Bottom - c->Height(), w, c->Height());
          Rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(Rect.Left, Rect.Top, c->Width(), h);
          Rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(Rect.Right - c->Width(), Rect.Top, c->Width(), h);
          Rect.Right -= c->Width();
          break;
        default:
          c->SetBounds(Rect.Left, Rect.Top, w, h);
          break;
      }
    }
  }
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Only a change of size realigns the children; moving the control does not.
  const bool sized = AWidth != Width() || AHeight != Height();
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (sized) Realign();
}

void TWinControl::SetVisible(bool Value) {
  if (Visible() == Value) return;
  if (Parent() != nullptr) FImpl->Widget->setVisible(Value);
  TControl::SetVisible(Value);
}

void TWinControl::SetEnabled(bool Value) {
  if (Enabled() == Value) return;
  if (!Value) {
    // A disabled control loses the focus to nobody: the window system would
    // hand it to the next control in tab order (an edit, with its text
    // selected), and typing meant for nothing would replace that text.
    QWidget* focused = FImpl->Widget->window()->focusWidget();
    if (focused != nullptr && (focused == FImpl->Widget || FImpl->Widget->isAncestorOf(focused)))
      focused->clearFocus();
  }
  FImpl->Widget->setEnabled(Value);
  TControl::SetEnabled(Value);
}

void TWinControl::Invalidate() {
  if (!IsMainThread()) {
    TControl* self = this;
    // The queued call checks that the control still lives, because it may be deleted before the
    // main thread runs the call. Repaint and Update use Synchronize instead, and each repaints
    // only a visible widget.
    Queue([self] {
      if (IsLiveControl(self)) self->Invalidate();
    });
    return;
  }
  FImpl->Widget->update();
}

void TWinControl::Repaint() {
  if (!IsMainThread()) {
    Synchronize([this] { Repaint(); });
    return;
  }
  if (FImpl->Widget->isVisible()) FImpl->Widget->repaint();
}

void TWinControl::Update() {
  if (!IsMainThread()) {
    Synchronize([this] { Update(); });
    return;
  }
  if (FImpl->Widget->isVisible()) FImpl->Widget->repaint();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  FixupTabList();
  Realign();
}

void TWinControl::SetTimer(int Id, unsigned Milliseconds) {
  // One QTimer is made per Id on first use and reused after that; starting it again restarts its
  // interval.
  QTimer*& timer = FImpl->Timers[Id];
  if (timer == nullptr) {
    timer = new QTimer(FImpl->TimerHost);
    timer->setTimerType(Qt::PreciseTimer);
    QTimer* t = timer;
    QObject::connect(t, &QTimer::timeout, t, [this, t, Id] {
      // A tick that was already due when the timer was stopped is dropped.
      if (!t->isActive()) return;
      TInputHold hold;
      GuardedCall(this, [this, Id] { WMTimer(Id); });
    });
  }
  // The interval is clamped to 1..2147483647 ms, so 0 becomes 1 and 0xFFFFFFFF becomes 2147483647.
  timer->start(int(std::max(1u, std::min(Milliseconds, 0x7FFFFFFFu))));
}

void TWinControl::KillTimer(int Id) {
  auto it = FImpl->Timers.find(Id);
  // The timer is only stopped and stays for a later SetTimer; an unknown Id does nothing.
  if (it != FImpl->Timers.end()) it->second->stop();
}

void TWinControl::WMTimer(int) {}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (FOnKeyUp) FOnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (FOnKeyPress) FOnKeyPress(this, Key);
}

bool TWinControl::WantsKey(Word Key) const {
  // Native controls (edits, lists) move their caret or selection with the arrows.
  return FImpl->Native && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN);
}

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

bool TWinControl::DialogKey(Word Key, TShiftState Shift) {
  // The first child that handles the key ends the search. The list is copied because a handler may
  // add or remove children.
  std::vector<TControl*> children(FControls);
  for (TControl* c : children)
    if (IsLiveControl(c) && c->Parent() == this && c->DialogKey(Key, Shift)) return true;
  return false;
}

void TWinControl::PaintWindow(TCanvas* Canvas) {
  Canvas->Brush()->SetColor(Color());
  Canvas->FillRect(ClientRect());
}

// Outside a paint, no canvas is offered.
TCanvas* TWinControl::PaintCanvas() const { return FImpl->Painting ? FImpl->Canvas.get() : nullptr; }

void TWinControl::CMColorChanged() {
  TControl::CMColorChanged();
  // Children learn of the change over a copied list, and deleted ones are skipped.
  std::vector<TControl*> children(FControls);
  for (TControl* c : children)
    if (IsLiveControl(c)) c->CMParentColorChanged();
}

void TWinControl::CMFontChanged() {
  TControl::CMFontChanged();
  std::vector<TControl*> children(FControls);
  for (TControl* c : children)
    if (IsLiveControl(c)) c->CMParentFontChanged();
}

void TWinControl::CMEnabledChanged() { TControl::CMEnabledChanged(); }
void TWinControl::CMVisibleChanged() { TControl::CMVisibleChanged(); }

TCanvas* TWinControl::BufferCanvas() const {
  TWinControlImpl& impl = *Impl();
  // The 32-bit buffer is made on the first call, at the client size at that time, and the canvas
  // draws onto it.
  if (!impl.Buffer) {
    impl.Buffer = std::make_unique<TBitmap>();
    impl.Buffer->SetPixelFormat(pf32bit);
    impl.Buffer->SetSize(ClientWidth(), ClientHeight());
  }
  if (!impl.Canvas) impl.Canvas = std::make_unique<TCanvas>(impl.Buffer.get());
  return impl.Canvas.get();
}
