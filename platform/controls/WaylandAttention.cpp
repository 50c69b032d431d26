/*
 * Asks a Wayland compositor to activate a window through xdg-activation, using a private event
 * queue. RequestAttentionOnWayland gets the display and surface from Qt and builds a temporary
 * TActivationRequest. Its constructor creates the registry on its own queue. Activate then waits
 * one round trip for OnGlobal to bind xdg_activation_v1, commits a token request, waits a second
 * round trip for OnTokenDone to store the token text, and activates the surface with that token.
 * The request object ends with the statement that made it, which releases its objects.
 */
#include "platform/controls/WaylandAttention.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "xdg-activation-v1-client-protocol.h"

namespace {

void OnGlobal(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
              std::uint32_t /*Version*/) {
  // Every other global is ignored. The activation global is bound at version 1, whatever version
  // the compositor announces.
  if (std::strcmp(Interface, xdg_activation_v1_interface.name) != 0) return;
  *static_cast<xdg_activation_v1**>(Data) =
      static_cast<xdg_activation_v1*>(wl_registry_bind(Registry, Name, &xdg_activation_v1_interface, 1));
}

// Removals are ignored, because the registry lives only for the two round trips.
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Data points at the request's FTokenText; an empty string there means "done" never arrived.
void OnTokenDone(void* Data, xdg_activation_token_v1*, const char* Token) {
  *static_cast<std::string*>(Data) = Token;
}

const xdg_activation_token_v1_listener kTokenListener = {OnTokenDone};

// The objects of one request, on an event queue of their own so that Qt's
// dispatch never sees their events; all of them go when the request is made.
class TActivationRequest {
 public:
  // The registry is created through a wrapper set to FQueue, so its events (and those of the
  // objects bound from it) go to FQueue and not to Qt's queue. The wrapper can be destroyed at
  // once, because the registry keeps the queue.
  explicit TActivationRequest(wl_display* Display) : FDisplay(Display), FQueue(wl_display_create_queue(Display)) {
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(Display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), FQueue);
    FRegistry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(FRegistry, &kRegistryListener, &FActivation);
  }

  // Children are destroyed before the registry. The flush sends these destroy requests before the
  // queue they used is gone.
  ~TActivationRequest() {
    if (FToken != nullptr) xdg_activation_token_v1_destroy(FToken);
    if (FActivation != nullptr) xdg_activation_v1_destroy(FActivation);
    wl_registry_destroy(FRegistry);
    wl_display_flush(FDisplay);
    wl_event_queue_destroy(FQueue);
  }

  TActivationRequest(const TActivationRequest&) = delete;
  TActivationRequest& operator=(const TActivationRequest&) = delete;

  // Two round trips: one for the globals, one for the token.
  void Activate(wl_surface* Surface, const std::string& AppId) {
    // A failed round trip, or a compositor without xdg-activation, ends the request here; the
    // destructor still frees what was made.
    if (wl_display_roundtrip_queue(FDisplay, FQueue) < 0 || FActivation == nullptr) return;
    FToken = xdg_activation_v1_get_activation_token(FActivation);
    xdg_activation_token_v1_add_listener(FToken, &kTokenListener, &FTokenText);
    // No serial: the request is not a user's, so the compositor may not grant it.
    xdg_activation_token_v1_set_surface(FToken, Surface);
    if (!AppId.empty()) xdg_activation_token_v1_set_app_id(FToken, AppId.c_str());
    xdg_activation_token_v1_commit(FToken);
    // The second round trip delivers the done event into FTokenText; without a token nothing is
    // activated.
    if (wl_display_roundtrip_queue(FDisplay, FQueue) < 0 || FTokenText.empty()) return;
    xdg_activation_v1_activate(FActivation, FTokenText.c_str(), Surface);
  }

 private:
  wl_display* FDisplay;
  wl_event_queue* FQueue;
  wl_registry* FRegistry = nullptr;
  xdg_activation_v1* FActivation = nullptr;
  xdg_activation_token_v1* FToken = nullptr;
  std::string FTokenText;
};

}  // namespace

void RequestAttentionOnWayland(QWindow* Window) {
  // Windows that are hidden or have no native handle are skipped.
  if (Window == nullptr || Window->handle() == nullptr || !Window->isVisible()) return;
  // The prefix test accepts any Qt platform name that begins with "wayland".
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", Window));
  if (display == nullptr || surface == nullptr) return;
  // The app id is the desktop file name. When it is empty, Activate skips set_app_id.
  TActivationRequest(display).Activate(surface, QGuiApplication::desktopFileName().toStdString());
}
