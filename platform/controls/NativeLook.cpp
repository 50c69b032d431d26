#include "platform/controls/NativeLook.h"

#include <QGuiApplication>
#include <QPalette>

#include "platform/graphics/CanvasSurfaceQt.h"
#include "platform/graphics/FontQt.h"

void ApplyNativeColor(QWidget* Widget, const TControl& Control) {
  QPalette palette = Widget->palette();
  const QColor color = QColor::fromRgb(QtRgb(Control.Color()));
  palette.setColor(QPalette::Base, color);
  palette.setColor(QPalette::Window, color);
  Widget->setPalette(palette);
}

namespace {

// The program's fonts are hinted to whole pixels at the program's own size,
// the size its bitmaps are drawn at. A native widget lays its text out at that
// size too, but on a scaled screen draws the glyphs at the screen's size: the
// whole-pixel advances, multiplied up, no longer fit the larger glyphs and
// open gaps inside words. There, advances follow the face's design so that
// layout and glyphs scale alike; the stems stay hinted to the device pixels.
// The application's ratio is the largest of its screens: a window moved to any
// of them still draws its words whole.
QFont NativeFont(const TFont& Font) {
  QFont font = QtFont(Font);
  if (!qFuzzyCompare(qApp->devicePixelRatio(), qreal(1)))
    font.setHintingPreference(QFont::PreferVerticalHinting);
  return font;
}

}  // namespace

void ApplyNativeFont(QWidget* Widget, const TControl& Control) {
  Widget->setFont(NativeFont(*Control.Font()));
  QPalette palette = Widget->palette();
  const QColor color = QColor::fromRgb(QtRgb(Control.Font()->Color()));
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  Widget->setPalette(palette);
}
