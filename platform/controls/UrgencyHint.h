#pragma once
// Platform-internal: the ICCCM urgency hint of an X11 window. Qt's request
// for attention sets only the EWMH "demands attention" state; taskbars that
// go by WM_HINTS flash an entry on the urgency hint alone. Only platform .cpp
// files include this.
class QWindow;

// Sets the urgency hint of Window until the window is next active. Nothing
// happens off X11, or while Window is active.
void MarkUrgentUntilActive(QWindow* Window);
