#include "platform/controls/WindowOwner.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "platform/controls/Application.h"
#include "platform/controls/ControlQt.h"
#include "platform/controls/Form.h"

namespace {

QWidget* FormWindow(const TCustomForm* Form) {
  return Form != nullptr && IsLiveControl(Form) ? ControlWidget(Form) : nullptr;
}

// An owner is on screen, and Window is not among its own owners: a cycle of
// owners would leave the window system nothing to stack.
bool CanOwn(const QWidget* Candidate, const QWidget* Window) {
  if (Candidate == nullptr || Candidate == Window || !Candidate->isVisible()) return false;
  const QWindow* own = Window->windowHandle();
  for (const QWindow* w = Candidate->windowHandle(); w != nullptr; w = w->transientParent())
    if (w == own) return false;
  return true;
}

QWidget* OwnerOf(const QWidget* Window) {
  if (Application == nullptr) return nullptr;
  QWidget* main = FormWindow(Application->MainForm());
  if (Window == main) return nullptr;
  for (QWidget* candidate :
       {FormWindow(Application->OwningForm()), QApplication::activeModalWidget(), main})
    if (CanOwn(candidate, Window)) return candidate->window();
  return nullptr;
}

}  // namespace

void BelongToActiveWindow(QWidget* Window) {
  QWidget* owner = OwnerOf(Window);
  Window->winId();  // the native window exists now, unmapped, and learns its owner before mapping
  // QWindow keeps its transient parent in a guarded pointer: an owner that
  // goes first leaves nothing dangling behind.
  Window->windowHandle()->setTransientParent(owner != nullptr ? owner->windowHandle() : nullptr);
}
