/*
 * Implements the top-level form as a Qt window whose flags follow BorderStyle, BorderIcons and
 * FormStyle, and handles showing, modal loops, closing, activation and focus. A Visible set while
 * the layout is loading is held back until AfterConstruction has run DoCreate. ShowModal disables
 * the other windows and loops until ModalResult is set, the form is destroyed or the application
 * terminates; it then asks CloseModal whether the form may close. Focus changes go through
 * FocusMoved, which runs DoExit, then CMFocusChanged on every control, then DoEnter. TTabOrderList
 * gives the order that Tab and the arrow keys walk.
 */
#include "platform/controls/Form.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/ApplicationQt.h"
#include "platform/controls/ControlQt.h"
#include "platform/controls/DisabledWindows.h"
#include "platform/base/SystemTextQt.h"
#include "platform/controls/WindowOwner.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapQt.h"
#include "platform/layout/LayoutReader.h"

void NotifyControlWindowCreated(TControl* Control);
void RegisterCoreLayoutClasses();

namespace {

// Only the sizeable styles let the user resize the window; every other style gets a fixed size.
bool FixedBorder(TFormBorderStyle Style) { return Style != bsSizeable && Style != bsSizeToolWin; }

// Every control of the form, depth first, parents before children.
void CollectControls(TWinControl* Parent, std::vector<TControl*>& List) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    List.push_back(c);
    if (auto* win = dynamic_cast<TWinControl*>(c)) CollectControls(win, List);
  }
}

}  // namespace

// The focus order: each parent's children in tab order, each followed by
// its own children.
struct TTabOrderList {
  // Only windowed controls appear in the list, because FTabList holds TWinControl pointers;
  // windowless controls never take the focus.
  static void Collect(TWinControl* Parent, std::vector<TWinControl*>& List) {
    for (TWinControl* c : Parent->FTabList) {
      List.push_back(c);
      Collect(c, List);
    }
  }
};

// A form starts hidden and uses its own colour and font, not its parent's. WA_QuitOnClose is
// turned off so that closing a window does not end the Qt loop; a main form ends the application
// through Close. SetBounds runs before ApplyWindowFlags so that a fixed border pins the default
// 320x240 size.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  RegisterCoreLayoutClasses();
  FVisible = false;
  FColor = clBtnFace;
  FParentColor = false;
  FParentFont = false;
  QWidget* w = ControlWidget(this);
  w->setWindowFlags(Qt::Window);
  w->setAttribute(Qt::WA_QuitOnClose, false);
  SetBounds(0, 0, 320, 240);
  ApplyWindowFlags();
}

// OnDestroy runs only for a form whose creation ran. WakeModalLoops lets a ShowModal that waits on
// this form re-check its condition.
TCustomForm::~TCustomForm() {
  Destroying();
  if (FCreated && FOnDestroy) GuardedCall(this, [this] { FOnDestroy(this); });
  if (Application != nullptr) Application->FormDestroying(this);
  WakeModalLoops();
}

// This runs only once. A Show asked for while loading is carried out here, unless OnCreate
// destroyed the form.
void TCustomForm::AfterConstruction() {
  if (FCreated) return;
  FCreated = true;
  GuardedCall(this, [this] { DoCreate(); });
  if (FShowWhenCreated && IsLiveControl(this)) {
    FShowWhenCreated = false;
    Show();
  }
}

void TCustomForm::DoCreate() {
  if (FOnCreate) FOnCreate(this);
}

void TCustomForm::LoadLayout(const std::string& ResourceName, const TLayoutHandlers& Handlers) {
  RegisterCoreLayoutClasses();
  ReadLayoutResource(this, ResourceName, Handlers);
}

void TCustomForm::LoadLayoutText(const std::string& Text, const std::string& FileName,
                                 const TLayoutHandlers& Handlers) {
  RegisterCoreLayoutClasses();
  ReadLayout(this, Text, FileName, Handlers);
}

void TCustomForm::Loaded() { TWinControl::Loaded(); }

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  ApplyWindowFlags();
}

// The flags are rebuilt from nothing. CustomizeWindowHint makes only the listed title-bar buttons
// appear.
void TCustomForm::ApplyWindowFlags() {
  QWidget* w = ControlWidget(this);
  Qt::WindowFlags flags;
  switch (FBorderStyle) {
    case bsDialog: flags = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: flags = Qt::Window; break;
  }
  flags |= Qt::CustomizeWindowHint;
  if (FBorderStyle == bsNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint;
    // BorderIcons is a bit set with one bit for each TBorderIcon value.
    if (FBorderIcons & (1u << biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FBorderStyle != bsDialog && (FBorderIcons & (1u << biMinimize)))
      flags |= Qt::WindowMinimizeButtonHint;
    if (!FixedBorder(FBorderStyle) && (FBorderIcons & (1u << biMaximize)))
      flags |= Qt::WindowMaximizeButtonHint;
  }
  if (FFormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  const bool shown = w->isVisible();
  // Setting the Qt window flags hides a visible widget, so the flags are set only when they
  // differ, and the widget is shown again below.
  if (w->windowFlags() != flags) w->setWindowFlags(flags);
  if (FixedBorder(FBorderStyle))
    w->setFixedSize(Width(), Height());
  else {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  if (shown && !w->isVisible()) w->show();
}

// The size limits are cleared first, because a fixed-size widget would refuse the new size; they
// are pinned again afterwards.
void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  QWidget* w = ControlWidget(this);
  w->setMinimumSize(0, 0);
  w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FixedBorder(FBorderStyle)) w->setFixedSize(Width(), Height());
}

std::string TCustomForm::GetText() const { return TWinControl::GetText(); }

void TCustomForm::SetTextBuf(const std::string& Value) {
  TWinControl::SetTextBuf(Value);
  ControlWidget(this)->setWindowTitle(SystemQString(Value));
}

// Places the form once; FPlaced is set even for positions that keep Left and Top. For example, on
// a 1920x1080 screen at 0,0, a 320x240 form is placed at x = (1920-320)/2 = 800 and y =
// (1080-240)/2 = 420. A form 2000 wide would get a negative x, which is clamped to 0.
void TCustomForm::PlaceOnScreen() {
  FPlaced = true;
  int x = Left(), y = Top();
  const QRect screen = QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->geometry()
                           : QRect(0, 0, 1024, 768);
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  TPosition position = FPosition;
  // Main-form centring falls back to screen centring when there is no other main form that is
  // visible.
  if ((position == poMainFormCenter || position == poOwnerFormCenter) &&
      (main == nullptr || main == this || !main->Visible()))
    position = poScreenCenter;
  switch (position) {
    case poScreenCenter:
    case poDesktopCenter:
      x = screen.x() + (screen.width() - Width()) / 2;
      y = screen.y() + (screen.height() - Height()) / 2;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter:
      x = main->Left() + (main->Width() - Width()) / 2;
      y = main->Top() + (main->Height() - Height()) / 2;
      break;
    default:
      return;
  }
  // A window larger than the screen keeps its caption reachable.
  SetBounds(std::max(x, screen.x()), std::max(y, screen.y()), Width(), Height());
}

// When showing, the steps run in this order: create the form, create the control windows (the
// first WMSize), place the form once, set its owner, run OnShow, set the flag, show the window,
// activate. When hiding, OnHide runs first.
void TCustomForm::SetVisible(bool Value) {
  if (IsLoading()) {
    // A form is shown only once it is complete: read and created.
    FShowWhenCreated = Value;
    return;
  }
  if (Visible() == Value) return;
  QWidget* w = ControlWidget(this);
  if (Value) {
    AfterConstruction();
    NotifyControlWindowCreated(this);
    if (!FPlaced) PlaceOnScreen();
    // Owned by the window active now, whatever OnShow activates meanwhile.
    BelongToActiveWindow(w);
    DoShow();
    TControl::SetVisible(true);
    w->show();
    w->raise();
    if (Application != nullptr) Application->SetActiveForm(this);
  } else {
    DoHide();
    TControl::SetVisible(false);
    w->hide();
    if (FActive && !FModal && Application != nullptr) {
      // The main form takes over when another form goes away.
      TCustomForm* main = Application->MainForm();
      Application->SetActiveForm(main != nullptr && main != this && main->Visible() ? main : nullptr);
    }
  }
}

// On a form that is already visible, Show only raises and activates it.
void TCustomForm::Show() {
  if (!Visible()) {
    SetVisible(true);
    return;
  }
  ControlWidget(this)->raise();
  if (Application != nullptr) Application->SetActiveForm(this);
}

void TCustomForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

// Each round waits until something happens, then asks CloseModal. CloseModal may clear
// ModalResult, for example when OnCloseQuery refuses, and the loop then waits again. A destroyed
// form returns mrCancel without touching any member; termination also gives mrCancel. Afterwards
// the form that was active before regains activation, if it is still live and visible.
TModalResult TCustomForm::ShowModal() {
  if (Visible() || FModal) throw EInvalidOperation("Cannot make a visible window modal");
  TCustomForm* previous = Application != nullptr ? Application->ActiveForm() : nullptr;
  QWidget* w = ControlWidget(this);
  FModal = true;
  FModalResult = mrNone;
  w->setWindowModality(Qt::ApplicationModal);
  // Modal from here on, before OnShow runs: OnShow may process messages.
  TDisabledWindows others(w);
  try {
    Show();
  } catch (...) {
    // If showing throws, the modal state is undone so that the form can be shown again.
    FModal = false;
    w->setWindowModality(Qt::NonModal);
    throw;
  }
  TCustomForm* self = this;
  for (;;) {
    RunModalLoop([self] {
      return !IsLiveControl(self) || self->FModalResult != mrNone ||
             (Application != nullptr && Application->Terminated());
    });
    if (!IsLiveControl(self)) return mrCancel;
    if (Application != nullptr && Application->Terminated()) {
      FModalResult = mrCancel;
      break;
    }
    CloseModal();
    if (!IsLiveControl(self)) return mrCancel;
    if (FModalResult != mrNone) break;
  }
  SetVisible(false);
  w->setWindowModality(Qt::NonModal);
  FModal = false;
  if (Application != nullptr) {
    if (previous != nullptr && IsLiveControl(previous) && previous->Visible())
      Application->SetActiveForm(previous);
    else if (Application->ActiveForm() == this)
      Application->SetActiveForm(nullptr);
  }
  return FModalResult;
}

// If CloseQuery refuses, or OnClose sets caNone, ModalResult is cleared and the form stays open.
// caFree releases the form, which is deleted after the loop has returned.
void TCustomForm::CloseModal() {
  GuardedCall(this, [this] {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (action == caNone)
      FModalResult = mrNone;
    else if (action == caFree)
      Release();
  });
}

void TCustomForm::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  if (FModal && Value != mrNone) WakeModalLoops();
}

// A modal form only sets mrCancel here, and its modal loop runs the close queries. A main form
// that agrees to close terminates the application instead of being hidden.
void TCustomForm::Close() {
  if (FModal) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application != nullptr && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: ControlWidget(this)->showMinimized(); break;
    default: Release(); break;
  }
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery) FOnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

// Deletion waits for the main loop, so a form can release itself from its own event handler.
// FReleased stops a second post, and the posted call checks that the form is still live, because
// it may be deleted before the call runs.
void TCustomForm::Release() {
  if (FReleased) return;
  FReleased = true;
  TCustomForm* self = this;
  PostToMainLoop([self] {
    if (IsLiveControl(self)) delete self;
  });
}

void TCustomForm::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (Value) {
    // The focus is placed before OnActivate runs, so the handler sees the focused control.
    SetWindowFocus();
    GuardedCall(this, [this] { Activate(); });
  } else {
    GuardedCall(this, [this] { Deactivate(); });
  }
}

void TCustomForm::Activate() {
  if (FOnActivate) FOnActivate(this);
}

void TCustomForm::Deactivate() {
  if (FOnDeactivate) FOnDeactivate(this);
}

void TCustomForm::SetWindowFocus() {
  TWinControl* target = FActiveControl;
  // A stored control that is gone or cannot take the focus is replaced by the first tab stop in
  // focus order.
  if (target == nullptr || !IsLiveControl(target) || !target->CanFocus()) {
    target = nullptr;
    std::vector<TWinControl*> order;
    TTabOrderList::Collect(this, order);
    for (TWinControl* c : order)
      if (c->IsTabStop()) {
        target = c;
        break;
      }
  }
  if (target == nullptr) return;
  FocusMoved(target);
  if (IsLiveControl(target)) ControlWidget(target)->setFocus(Qt::OtherFocusReason);
}

void TCustomForm::FocusMoved(TWinControl* Control) {
  TWinControl* previous = FFocusNotified;
  FActiveControl = Control;
  FFocusNotified = Control;
  if (previous == Control) return;
  if (previous != nullptr && IsLiveControl(previous))
    GuardedCall(previous, [previous] { previous->DoExit(); });
  NotifyFocusChanged();
  // If OnExit or a CMFocusChanged handler moved the focus elsewhere, FFocusNotified has changed,
  // and DoEnter is skipped for the control that was passed in.
  if (Control != nullptr && IsLiveControl(Control) && FFocusNotified == Control)
    GuardedCall(Control, [Control] { Control->DoEnter(); });
}

void TCustomForm::NotifyFocusChanged() {
  std::vector<TControl*> all;
  all.push_back(this);
  CollectControls(this, all);
  TWinControl* focused = FActiveControl;
  for (TControl* c : all)
    if (IsLiveControl(c)) GuardedCall(c, [c, focused] { c->CMFocusChanged(focused); });
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  // While the layout is loading, the control is only stored, because it may not be able to take
  // the focus yet; it is focused when the form becomes active.
  if (Control != nullptr &&
      !(Control != this && Control->ParentForm() == this && (IsLoading() || Control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // Nothing changes when the control is already stored and either has been told of the focus or
  // the form is inactive.
  if (FActiveControl == Control && (FFocusNotified == Control || !FActive)) return;
  FActiveControl = Control;
  if (!IsLoading() && FActive) SetWindowFocus();
}

void TCustomForm::SelectNext(TWinControl* Current, bool GoForward, bool CheckTabStop) {
  std::vector<TWinControl*> order;
  TTabOrderList::Collect(this, order);
  if (order.empty()) return;
  if (!GoForward) std::reverse(order.begin(), order.end());
  auto it = std::find(order.begin(), order.end(), Current);
  // A Current that is not in the list starts from the last index, so the first step wraps to index
  // 0. For example, with the order [A,B,C] and Current B going forward, the tries are C, then A,
  // and the loop stops on reaching B again.
  size_t start = it == order.end() ? order.size() - 1 : size_t(it - order.begin());
  for (size_t step = 1; step <= order.size(); ++step) {
    TWinControl* c = order[(start + step) % order.size()];
    if (c == Current) break;
    if (CheckTabStop ? c->IsTabStop() : c->CanFocus()) {
      c->SetFocus();
      return;
    }
  }
}

bool TCustomForm::DialogKey(Word Key, TShiftState Shift) {
  // Tab with Ctrl or Alt held is not taken here; Shift+Tab walks backwards.
  if (Key == VK_TAB && !(Shift & (ssCtrl | ssAlt))) {
    SelectNext(FActiveControl, !(Shift & ssShift), true);
    return true;
  }
  if ((Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) &&
      FActiveControl != nullptr && FActiveControl->Parent() != nullptr) {
    // Arrows move among the controls of the focused control's parent.
    std::vector<TWinControl*> order;
    TTabOrderList::Collect(FActiveControl->Parent(), order);
    const bool forward = Key == VK_RIGHT || Key == VK_DOWN;
    if (!forward) std::reverse(order.begin(), order.end());
    auto it = std::find(order.begin(), order.end(), FActiveControl);
    if (it != order.end())
      for (size_t step = 1; step < order.size(); ++step) {
        TWinControl* c = order[(size_t(it - order.begin()) + step) % order.size()];
        if (c->CanFocus()) {
          c->SetFocus();
          break;
        }
      }
    return true;
  }
  return TWinControl::DialogKey(Key, Shift);
}

TCanvas* TCustomForm::Canvas() const { return BufferCanvas(); }

void TCustomForm::PaintWindow(TCanvas* Canvas) {
  TWinControl::PaintWindow(Canvas);
  if (FOnPaint) FOnPaint(this);
}

std::unique_ptr<TBitmap> TCustomForm::GetFormImage() {
  // The windows are created first, so the controls have had their first WMSize before the grab.
  NotifyControlWindowCreated(this);
  QWidget* w = ControlWidget(this);
  QImage image = w->grab().toImage();
  auto bitmap = std::make_unique<TBitmap>();
  QImageToBitmap(image, *bitmap);
  return bitmap;
}

void TCustomForm::SaveFormImageToPng(const std::string& FileName) {
  NotifyControlWindowCreated(this);
  QImage image = ControlWidget(this)->grab().toImage();
  // A PNG that cannot be written raises EFCreateError with the file name.
  if (!image.save(SystemQString(FileName), "PNG"))
    throw EFCreateError("Cannot create file " + FileName);
}
