#include "platform/controls/Shell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <QWindow>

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
  if (widget == nullptr || widget->windowHandle() == nullptr) return;
  QWindow* window = widget->windowHandle();
  // The window asks while it does not hold the focus itself, also while a
  // window shown over it (a modal dialog) does: the ring is in this one.
  // Qt's own request is not used: it takes a request that the window manager
  // has already dropped for one still standing, and asks no more.
  if (QGuiApplication::focusWindow() == window) return;
  AskAttentionOnX11(window);
  RequestAttentionOnWayland(window);
}

void SetShellLauncher(TShellLauncher Value) { Launcher() = std::move(Value); }

void SetFlashObserver(TFlashObserver Value) { FlashObserver() = std::move(Value); }
