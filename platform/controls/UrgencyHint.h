#pragma once
// Platform-internal: an X11 window's request for attention, in both forms
// that desktops read: the EWMH "demands attention" state, which the window
// manager keeps, and the ICCCM urgency hint in WM_HINTS, on which taskbars
// that go by WM_HINTS alone flash an entry. Only platform .cpp files include
// this.
class QWindow;

// Asks anew for attention to Window, whatever was asked before, until Window
// itself next holds the focus. Nothing happens off X11.
void AskAttentionOnX11(QWindow* Window);
