#pragma once
// Platform-internal: a Wayland window's request for attention. Qt 6.4 has no
// request for attention on Wayland, and asks for activation only while the
// program has focus already, which is when no request is needed. The
// compositor's xdg-activation is asked here directly, with a token that
// carries no user input: compositors do not grant it, and show the window as
// wanting attention instead (an urgent window on sway, a task demanding
// attention on KDE, "... is ready" on GNOME). Only platform .cpp files
// include this.
class QWindow;

// Asks the compositor to activate Window. Nothing happens off Wayland, while
// Window is hidden, or when the compositor offers no xdg-activation.
void RequestAttentionOnWayland(QWindow* Window);
