/*
 * Implements the base TControl: its bounds, the mapping between client, form and screen
 * coordinates, visibility, the enabled state, colour, font and hint inheritance from the parent,
 * cursors, repaint requests and the default dispatch of mouse and click events. A windowless
 * control has no widget of its own, so it passes repaints and coordinate mapping up to its parent;
 * a TWinControl's bounds go straight to its Qt widget through ControlWidget. Property setters
 * return early when the value is unchanged, then call the virtual CM* hooks that subclasses
 * override. Text and enabled changes are reported to the accessibility bridge after their hook has
 * run.
 */
#include "platform/controls/Control.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/base/Exceptions.h"
#include "platform/base/MainThread.h"
#include "platform/controls/AccessibleQt.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlQt.h"
#include "platform/controls/CustomControl.h"
#include "platform/controls/Form.h"
#include "platform/controls/QtText.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/IconFile.h"

namespace {

// Several ids share one shape (crHourGlass and crSQLWait both show the wait cursor), and any id
// without a case, crDefault included, falls back to the arrow.
Qt::CursorShape QtCursorShape(TCursor Cursor) {
  switch (Cursor) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crNone: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

// Used by the bridge to show a windowless control's cursor on its parent.
// A cursor of the screen's table: its picture, see-through where its mask
// says so, and its hot spot.
static QCursor TableCursor(const TIconFile& File) {
  // Uses the image ChooseIconImage picks. The file must hold at least one image, and QtCursorOf
  // checks that before it calls here.
  const TIconImage& image = File.Images[std::size_t(ChooseIconImage(File.Images))];
  QImage picture(image.Width, image.Height, QImage::Format_ARGB32);
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const TRGBQuad q = image.Pixel(x, y);
      // An image with its own alpha keeps rgbReserved; otherwise the mask decides, giving 0 for a
      // see-through pixel and 255 for every other pixel.
      const int alpha = image.HasAlpha ? q.rgbReserved : image.SeeThrough(x, y) ? 0 : 255;
      picture.setPixel(x, y, qRgba(q.rgbRed, q.rgbGreen, q.rgbBlue, alpha));
    }
  return QCursor(QPixmap::fromImage(picture), image.HotSpotX, image.HotSpotY);
}

// A picture from the screen's table takes precedence over the built-in shape, but only when the
// entry has at least one image.
QCursor QtCursorOf(TCursor Cursor) {
  if (Screen != nullptr)
    if (HCURSOR table = Screen->Cursors(Cursor); table != nullptr && !table->Images.empty())
      return TableCursor(*table);
  return QCursor(QtCursorShape(Cursor));
}

// Registering as live lets work queued from other threads check IsLiveControl before it touches
// this control. Every font change, including Assign, reaches FontChangedByUser.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  RegisterLiveControl(this);
  FFont->SetOnChange([this](TObject*) { FontChangedByUser(); });
}

// Unregistering comes first, so queued Invalidate calls see the control as dead. The font handler
// is cleared so that destroying the font later cannot call back into this half-destroyed control.
TControl::~TControl() {
  Destroying();
  UnregisterLiveControl(this);
  AccessibleControlGone(this);
  FFont->SetOnChange(nullptr);
  if (FParent != nullptr) FParent->RemoveControl(this);
}

// Climbs to the topmost ancestor and returns it only if it is a form; an unparented button yields
// nullptr.
TCustomForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->FParent != nullptr) c = c->FParent;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// The control leaves its old parent before joining the new one, and a nullptr parent only detaches
// it. Only a direct self-parent is rejected.
void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent != nullptr) FParent->RemoveControl(this);
  if (AParent != nullptr) AParent->InsertControl(this);
}

void TControl::SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
void TControl::SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
void TControl::SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
void TControl::SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
void TControl::SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }

// Negative sizes clamp to zero, so SetBounds(5, 5, -3, 10) stores a width of 0. A windowless
// control invalidates both before and after the move, which repaints its old and new rectangles on
// the parent. OnResize runs only when the size changed, not on a pure move.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  const bool sized = AWidth != FWidth || AHeight != FHeight;
  if (!sized && ALeft == FLeft && ATop == FTop) return;
  // A windowless control leaves its old place on the parent to be repainted.
  if (FParent != nullptr && dynamic_cast<TWinControl*>(this) == nullptr) Invalidate();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  ApplyBoundsToWindow();
  if (FParent != nullptr && dynamic_cast<TWinControl*>(this) == nullptr) Invalidate();
  if (sized) WMSize();
  RequestParentAlign();
}

void TControl::ApplyBoundsToWindow() {
  auto* win = dynamic_cast<TWinControl*>(this);
  if (win == nullptr) return;
  QWidget* w = ControlWidget(win);
  // A window's position is that of its client area, like its size.
  w->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TControl::RequestParentAlign() {
  if (FParent != nullptr && FAlign != alNone) FParent->Realign();
}

// Adds each ancestor's position plus its parent's client offset, except at the topmost level,
// where the form's client area is the origin. For example, a control at (10,5) in a panel at
// (20,30) with client offset (2,2) on a form gives its own offset plus (32,37).
TPoint TControl::ClientOriginInForm() const {
  TPoint p = ClientOffset();
  for (const TControl* c = this; c->FParent != nullptr; c = c->FParent) {
    // Bounds are in the parent's client coordinates; the form's client area is the origin.
    const TControl* parent = c->FParent;
    const TPoint inset = parent->FParent != nullptr ? parent->ClientOffset() : TPoint{0, 0};
    p.X += c->FLeft + inset.X;
    p.Y += c->FTop + inset.Y;
  }
  return p;
}

// A windowed control maps through its widget after adding its client offset. A windowless one adds
// its position and defers to its parent; without a parent, its parent coordinates are taken as
// screen coordinates.
TPoint TControl::ClientToScreen(TPoint Point) const {
  if (auto* win = dynamic_cast<const TWinControl*>(this)) {
    const TPoint inset = ClientOffset();
    QPoint g = ControlWidget(win)->mapToGlobal(QPoint(Point.X + inset.X, Point.Y + inset.Y));
    return TPoint{g.x(), g.y()};
  }
  if (FParent != nullptr) return FParent->ClientToScreen(TPoint{Point.X + FLeft, Point.Y + FTop});
  return TPoint{Point.X + FLeft, Point.Y + FTop};
}

TPoint TControl::ScreenToClient(TPoint Point) const {
  if (auto* win = dynamic_cast<const TWinControl*>(this)) {
    const TPoint inset = ClientOffset();
    QPoint l = ControlWidget(win)->mapFromGlobal(QPoint(Point.X, Point.Y));
    return TPoint{l.x() - inset.X, l.y() - inset.Y};
  }
  if (FParent != nullptr) {
    TPoint p = FParent->ScreenToClient(Point);
    return TPoint{p.X - FLeft, p.Y - FTop};
  }
  return TPoint{Point.X - FLeft, Point.Y - FTop};
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  const TAlign old = FAlign;
  FAlign = Value;
  // A realign is requested whenever the old or the new value is aligned, so leaving an alignment
  // also lets the siblings reflow.
  if (FParent != nullptr && (old != alNone || Value != alNone)) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (FParent != nullptr) FParent->Invalidate();
  CMVisibleChanged();
  RequestParentAlign();
}

// Returns true only when this control and every ancestor have Visible set. Whether a window is
// actually shown is not consulted.
bool TControl::Showing() const {
  const TControl* c = this;
  for (;;) {
    if (!c->FVisible) return false;
    if (c->FParent == nullptr) return true;
    c = c->FParent;
  }
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  CMEnabledChanged();
  AccessibleStateChanged(this);
}

// Setting a colour explicitly breaks the link to the parent's colour.
void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  FParentColor = false;
  CMColorChanged();
}

// Turning the link on copies the parent's colour at once; turning it off keeps the current colour.
void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (FParent != nullptr && Value) CMParentColorChanged();
}

void TControl::SetFont(TFont* Value) { FFont->Assign(Value); }

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent != nullptr && Value) CMParentFontChanged();
}

// A font change made by code cuts the ParentFont link, unless the change is the parent's font
// being applied.
void TControl::FontChangedByUser() {
  if (!FApplyingParentFont) FParentFont = false;
  CMFontChanged();
}

// The accessibility notice follows the hook, so a label's renaming of the fields beside it sees
// the new text.
void TControl::SetText(const std::string& Value) {
  if (GetText() == Value) return;
  SetTextBuf(Value);
  CMTextChanged();
  AccessibleTextChanged(this);
}

void TControl::SetHint(const std::string& Value) {
  if (FHint == Value) return;
  FHint = Value;
  CMHintShowChanged();
}

// The flag is cleared even when the value is unchanged. Children that follow their parent get the
// new value; their own SetShowHint clears their flag, which is then restored so they keep
// following, and grandchildren follow in turn.
void TControl::SetShowHint(bool Value) {
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < win->ControlCount(); ++i) {
      TControl* child = win->Controls(i);
      if (child->FParentShowHint) {
        child->SetShowHint(Value);
        child->FParentShowHint = true;
      }
    }
  CMHintShowChanged();
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  // SetShowHint clears the flag, so it is set again afterwards.
  if (Value && FParent != nullptr) {
    SetShowHint(FParent->ShowHint());
    FParentShowHint = true;
  }
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  if (auto* win = dynamic_cast<TWinControl*>(this)) {
    if (Value == crDefault)
      ControlWidget(win)->unsetCursor();
    else
      ControlWidget(win)->setCursor(QtCursorOf(Value));
  }
}

// From another thread the repaint is queued without waiting, and it runs only if the control is
// still alive by then.
void TControl::Invalidate() {
  if (!IsMainThread()) {
    TControl* self = this;
    Queue([self] {
      if (IsLiveControl(self)) self->Invalidate();
    });
    return;
  }
  if (FParent != nullptr) FParent->Invalidate();
}

void TControl::Repaint() {
  // Unlike Invalidate, this waits until the main thread has repainted and captures this without a
  // liveness check.
  if (!IsMainThread()) {
    Synchronize([this] { Repaint(); });
    return;
  }
  if (FParent != nullptr) FParent->Repaint();
}

void TControl::Update() {
  if (FParent != nullptr) FParent->Update();
}

bool TControl::MouseCapture() const { return CaptureControl() == this; }

// Releasing only gives up capture this control holds; another control's capture is left alone.
void TControl::SetMouseCapture(bool Value) {
  if (Value)
    SetCaptureControl(this);
  else if (CaptureControl() == this)
    SetCaptureControl(nullptr);
}

bool TControl::MouseInControl() const { return HoverControl() == this; }

bool TControl::DialogKey(Word, TShiftState) { return false; }

void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent != nullptr && FAlign != alNone) FParent->Realign();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // csNoStdEvents suppresses the user's mouse handlers for all three mouse events.
  if (FOnMouseDown && !(FControlStyle & csNoStdEvents)) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (FOnMouseMove && !(FControlStyle & csNoStdEvents)) FOnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FOnMouseUp && !(FControlStyle & csNoStdEvents)) FOnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::CMEnabledChanged() { Invalidate(); }
void TControl::CMVisibleChanged() {}
void TControl::CMFocusChanged(TWinControl*) {}

void TControl::CMMouseEnter() {
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::CMMouseLeave() {
  if (FOnMouseLeave) FOnMouseLeave(this);
}

void TControl::CMColorChanged() { Invalidate(); }

void TControl::CMParentColorChanged() {
  if (!FParentColor || FParent == nullptr) return;
  // SetColor clears FParentColor, so the link is set again afterwards.
  SetColor(FParent->Color());
  FParentColor = true;
}

void TControl::CMFontChanged() { Invalidate(); }

void TControl::CMParentFontChanged() {
  if (!FParentFont || FParent == nullptr) return;
  // The flag makes the OnChange that Assign fires keep FParentFont set, and it is reset even when
  // Assign throws.
  FApplyingParentFont = true;
  try {
    FFont->Assign(FParent->Font());
  } catch (...) {
    FApplyingParentFont = false;
    throw;
  }
  FApplyingParentFont = false;
  FParentFont = true;
}

void TControl::CMTextChanged() { Invalidate(); }

void TControl::WMSize() {
  if (FOnResize) FOnResize(this);
}
