#pragma once
// Platform-internal: the window a window shown now belongs to. On the host a
// window shown above another is owned by it, and the window system keeps it
// above its owner; here that is the transient parent (WM_TRANSIENT_FOR on
// X11, the toplevel's parent on Wayland), which must be in place before the
// window is mapped. Only platform .cpp files include this.
class QWidget;

// Makes Window, a top-level about to be shown, transient for the window it
// belongs to: the form that is active (while a box is being shown, the form
// that was active when it began), else the modal window on top (a box), else
// the main form. The main form belongs to nobody. An owner freed while Window
// is open leaves it without an owner, never with a dangling one.
void BelongToActiveWindow(QWidget* Window);
