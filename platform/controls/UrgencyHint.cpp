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

xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      Connection, xcb_intern_atom(Connection, 0, std::uint16_t(std::strlen(Name)), Name), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

xcb_window_t RootOf(xcb_connection_t* Connection, xcb_window_t Window) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Window), nullptr);
  if (tree == nullptr) return XCB_WINDOW_NONE;
  const xcb_window_t root = tree->root;
  std::free(tree);
  return root;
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

// Adds or removes _NET_WM_STATE_DEMANDS_ATTENTION as EWMH asks a client to:
// a message to the root window, which the window manager carries out.
void SetDemandsAttention(xcb_connection_t* Connection, xcb_window_t Window, bool Demand) {
  const xcb_atom_t state = Atom(Connection, "_NET_WM_STATE");
  const xcb_atom_t attention = Atom(Connection, "_NET_WM_STATE_DEMANDS_ATTENTION");
  if (state == XCB_ATOM_NONE || attention == XCB_ATOM_NONE) return;
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = Window;
  message.type = state;
  message.data.data32[0] = Demand ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  message.data.data32[1] = attention;
  message.data.data32[3] = 1;  // asked by an application
  xcb_send_event(Connection, 0, RootOf(Connection, Window),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(Connection);
}

void GiveUpAttention(QWindow* Window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || Window->handle() == nullptr) return;
  SetUrgency(connection, xcb_window_t(Window->winId()), false);
  SetDemandsAttention(connection, xcb_window_t(Window->winId()), false);
}

}  // namespace

void AskAttentionOnX11(QWindow* Window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || Window == nullptr || Window->handle() == nullptr) return;
  const auto window = xcb_window_t(Window->winId());
  // Every call is a new request. The window manager drops its state when the
  // user clicks the window, also when the program hands the focus on to a
  // modal window, so nothing remembered here may stand for "already asked";
  // a hint still set from an earlier request is taken off first, so that the
  // window manager and taskbars see it change.
  SetUrgency(connection, window, false);
  SetUrgency(connection, window, true);
  SetDemandsAttention(connection, window, true);
  if (Window->property(kWatched).toBool()) return;
  Window->setProperty(kWatched, true);
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, Window, [Window](QWindow* Focus) {
    if (Focus == Window) GiveUpAttention(Window);
  });
}
