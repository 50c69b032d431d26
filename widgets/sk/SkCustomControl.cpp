/*
 * Base of the skinned controls, with three parts. The constructor sets the control style, and the
 * destructor, SetSkStyleManager and Notification keep the control's registration with one style
 * manager in step. Window messages are forwarded to overridable hooks, each either before or after
 * the inherited handling. StartFade runs timer 1, UseFadeIn or UseFadeOut picks the step that
 * WMTimer calls on each tick, and a step stops the timer once its blend reaches its end value.
 */
#include "widgets/sk/SkCustomControl.h"

#include "widgets/sk/SkStyleManager.h"

namespace {
constexpr int kFadeTimerId = 1;
}

TSkCustomControl::TSkCustomControl(TComponent* AOwner)
    : TCustomControl(AOwner),
      FAbout("Skinned control: gradient faces, rounded anti-aliased frames, hover fading") {
  // A double click arrives as two single clicks; the control paints its whole area.
  SetControlStyle((ControlStyle() & ~TControlStyle(csDoubleClicks)) | csOpaque | csReplicatable);
  SetDoubleBuffered(true);
  SetTabStop(true);
}

TSkCustomControl::~TSkCustomControl() {
  // The control leaves the manager's list before it is freed, and the fade timer is killed as
  // well.
  if (FSkStyleManager != nullptr) {
    FSkStyleManager->UnregisterControl(this);
    FSkStyleManager->RemoveFreeNotification(this);
    FSkStyleManager = nullptr;
  }
  StopFadeTimer();
}

void TSkCustomControl::SetTextShadow(bool Value) {
  if (FTextShadow == Value) return;
  FTextShadow = Value;
  Invalidate();
}

void TSkCustomControl::SetShowCaption(bool Value) {
  if (FShowCaption == Value) return;
  FShowCaption = Value;
  Invalidate();
}

std::string TSkCustomControl::AccessibleName() const {
  return NameFromCaption(FShowCaption ? Caption() : std::string());
}

void TSkCustomControl::SetSkStyleManager(TSkStyleManager* Value) {
  // Setting the same manager again is ignored, so the control is never registered twice with it.
  if (Value == FSkStyleManager) return;
  if (FSkStyleManager != nullptr) {
    FSkStyleManager->UnregisterControl(this);
    FSkStyleManager->RemoveFreeNotification(this);
  }
  if (Value != nullptr) {
    Value->RegisterControl(this);
    Value->FreeNotification(this);
  }
  FSkStyleManager = Value;
}

void TSkCustomControl::StyleManagerGone(TSkStyleManager* Manager) {
  // Only the current manager is forgotten. There is no unregistering, because that manager is
  // being freed.
  if (FSkStyleManager == Manager) FSkStyleManager = nullptr;
}

void TSkCustomControl::Notification(TComponent* AComponent, TOperation Operation) {
  // The removal of any style manager drops the control's reference. When the
  // manager removed is another one, the control also leaves its own
  // manager's list, which would otherwise keep it after it is freed.
  if (Operation == TOperation::opRemove && FSkStyleManager != nullptr &&
      (AComponent == FSkStyleManager || dynamic_cast<TSkStyleManager*>(AComponent) != nullptr)) {
    if (AComponent != FSkStyleManager) {
      FSkStyleManager->UnregisterControl(this);
      FSkStyleManager->RemoveFreeNotification(this);
    }
    FSkStyleManager = nullptr;
  }
  TCustomControl::Notification(AComponent, Operation);
}

// ---- notification hooks ----

void TSkCustomControl::EnabledChanged() { Invalidate(); }

void TSkCustomControl::LeftMouseDown() {
  if (!Focused() && CanFocus()) SetFocus();
}

void TSkCustomControl::MouseEntered() {
  if (OnMouseEnter()) OnMouseEnter()(this);
}

void TSkCustomControl::MouseExited() {
  if (OnMouseLeave()) OnMouseLeave()(this);
}

void TSkCustomControl::TextChanged() { Invalidate(); }

void TSkCustomControl::CMEnabledChanged() {
  EnabledChanged();
  TCustomControl::CMEnabledChanged();
}

void TSkCustomControl::CMFocusChanged(TWinControl* Focused) {
  FocusChanged();
  TCustomControl::CMFocusChanged(Focused);
}

// The host's own enter/leave handling only fires the events, which the hooks
// already do; calling it as well would fire them twice.
void TSkCustomControl::CMMouseEnter() { MouseEntered(); }
void TSkCustomControl::CMMouseLeave() { MouseExited(); }

void TSkCustomControl::CMParentColorChanged() {
  ParentColorChanged();
  TCustomControl::CMParentColorChanged();
}

void TSkCustomControl::CMTextChanged() { TextChanged(); }

void TSkCustomControl::WMSize() {
  Resized();
  TCustomControl::WMSize();
}

// The inherited handling runs first, and then a left press reaches the hook.
void TSkCustomControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) LeftMouseDown();
}

void TSkCustomControl::MouseMove(TShiftState Shift, int X, int Y) {
  // Unlike press and release, the hook runs before the inherited handling.
  MouseMoved();
  TCustomControl::MouseMove(Shift, X, Y);
}

void TSkCustomControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) LeftMouseUp();
}

// ---- fade engine ----

void TSkCustomControl::StartFade() {
  // Killing the timer first lets a second call restart it with the interval of the current
  // FFadeSpeed.
  KillTimer(kFadeTimerId);
  FFadeTimerInterval = FadeIntervalMs(FFadeSpeed);
  SetTimer(kFadeTimerId, FFadeTimerInterval);
}

void TSkCustomControl::StopFadeTimer() {
  KillTimer(kFadeTimerId);
  FFadeTimerInterval = 0;
}

void TSkCustomControl::WMTimer(int Id) {
  // While no step has been chosen, a tick does only the inherited handling.
  if (FFadeStep != nullptr) {
    try {
      (this->*FFadeStep)();
    } catch (...) {
      // A failed tick leaves the state as the step left it; the next tick
      // runs again.
    }
  }
  TCustomControl::WMTimer(Id);
}

void TSkCustomControl::FadeInStep() {
  // While the mouse is inside and held down, FClickPos jumps from 0 to 100 in one tick. The next
  // tick clamps it to 100 and stops the timer, so a press takes two ticks.
  if ((FMouseState & (msMouseInside | msLeftPressed)) == (msMouseInside | msLeftPressed)) {
    if (FClickPos >= 100) {
      FClickPos = 100;
      Invalidate();
      StopFadeTimer();
      return;
    }
    FClickPos += 100;
    Invalidate();
    return;
  }
  // Otherwise the press blend falls by 100 and the hover blend rises by 10. Starting from 0 and 0,
  // the tenth tick brings FFadePos to 100 and stops the timer.
  if (FClickPos > 0) FClickPos -= 100;
  if (FFadePos >= 100)
    FFadePos = 100;
  else
    FFadePos += 10;
  Invalidate();
  if (FClickPos <= 0 && FFadePos >= 100) StopFadeTimer();
}

void TSkCustomControl::FadeOutStep() {
  // The hover blend falls by 10 per tick. From 100 it reaches 0 on the tenth tick, and the
  // eleventh tick finds both blends at 0 and stops the timer.
  if (FClickPos > 0) FClickPos -= 100;
  if (FFadePos > 0 || FClickPos > 0) {
    FFadePos -= 10;
  } else {
    FFadePos = 0;
    FClickPos = 0;
    StopFadeTimer();
  }
  Invalidate();
}
