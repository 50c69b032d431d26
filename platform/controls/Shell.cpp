#include "platform/controls/Shell.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include "platform/controls/Application.h"
#include "platform/controls/ControlQt.h"
#include "platform/controls/Form.h"
#include "platform/base/SystemTextQt.h"
#include "platform/controls/UrgencyHint.h"
#include "platform/controls/WaylandAttention.h"

namespace {

TShellLauncher& Launcher() {
  static TShellLauncher launcher;
  return launcher;
}

TFlashObserver& FlashObserver() {
  static TFlashObserver observer;
  return observer;
}

bool StartDetached(const std::string& Program, const std::vector<std::string>& Arguments) {
  if (TShellLauncher launcher = Launcher()) return launcher(Program, Arguments);
  QStringList args;
  for (const std::string& a : Arguments) args << SystemQString(a);
  // No shell is involved: the address reaches the opener as one argument.
  return QProcess::startDetached(SystemQString(Program), args);
}

}  // namespace

bool ShellExecute(const std::string& Verb, const std::string& File) {
  if (Verb != "open" || File.empty() || File.front() == '-') return false;
  return StartDetached("xdg-open", {File});
}

void FlashWindow(TWinControl* Window, bool /*Invert*/) {
  if (TFlashObserver observer = FlashObserver()) observer(Window);
  QWidget* widget = nullptr;
  if (Window != nullptr) {
    widget = ControlWidget(Window)->window();
  } else if (Application != nullptr && Application->MainForm() != nullptr) {
    widget = ControlWidget(Application->MainForm());
  } else {
    widget = QApplication::activeWindow();
  }
  if (widget == nullptr) return;
  // Qt asks for attention as X11 offers it (an EWMH state); X11 taskbars
  // that read only WM_HINTS also get the urgency hint. On Wayland the
  // compositor is asked to activate the window, which it shows as a request
  // for attention.
  QApplication::alert(widget, 0);
  MarkUrgentUntilActive(widget->windowHandle());
  RequestAttentionOnWayland(widget->windowHandle());
}

void SetShellLauncher(TShellLauncher Value) { Launcher() = std::move(Value); }

void SetFlashObserver(TFlashObserver Value) { FlashObserver() = std::move(Value); }
