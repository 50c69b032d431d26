#include "platform/controls/UrgencyHint.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kUrgencyHint = 1u << 8;  // XUrgencyHint in WM_HINTS.flags
constexpr std::uint32_t kHintsLength = 9;        // WM_HINTS is nine 32-bit fields
constexpr const char* kWatched = "tamblinUrgencyWatched";

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Turns the flag on or off in the window's WM_HINTS, keeping its other fields.
void SetUrgency(xcb_connection_t* Connection, xcb_window_t Window, bool Urgent) {
  std::uint32_t hints[kHintsLength] = {};
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      Connection,
      xcb_get_property(Connection, 0, Window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintsLength),
      nullptr);
  if (reply != nullptr) {
    const int length = xcb_get_property_value_length(reply);
    if (reply->format == 32 && length > 0)
      std::memcpy(hints, xcb_get_property_value(reply), std::min(std::size_t(length), sizeof hints));
    std::free(reply);
  }
  const std::uint32_t flags = Urgent ? hints[0] | kUrgencyHint : hints[0] & ~kUrgencyHint;
  if (flags == hints[0]) return;
  hints[0] = flags;
  xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Window, XCB_ATOM_WM_HINTS,
                      XCB_ATOM_WM_HINTS, 32, kHintsLength, hints);
  xcb_flush(Connection);
}

}  // namespace

void MarkUrgentUntilActive(QWindow* Window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || Window == nullptr || Window->handle() == nullptr || Window->isActive())
    return;
  SetUrgency(connection, xcb_window_t(Window->winId()), true);
  if (Window->property(kWatched).toBool()) return;
  Window->setProperty(kWatched, true);
  QObject::connect(Window, &QWindow::activeChanged, Window, [Window] {
    xcb_connection_t* connection = X11Connection();
    if (connection != nullptr && Window->isActive())
      SetUrgency(connection, xcb_window_t(Window->winId()), false);
  });
}
