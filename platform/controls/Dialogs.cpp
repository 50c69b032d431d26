/*
 * Shows message boxes, either through a replaceable hook or as a Qt QMessageBox, and turns the
 * button pressed into a modal result. MessageDlg builds a TMessageBox and hands it to
 * ShowMessageBox. ShowMessageBox calls the hook if one is set, or else the Qt box, and does so
 * inside the application's modal-box runner when an application exists. TMessageBoxCapture
 * installs a hook that records every box and answers from a prepared list; its destructor removes
 * the hook again.
 */
#include "platform/controls/Dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/controls/Application.h"
#include "platform/base/SystemTextQt.h"
#include "platform/controls/WindowOwner.h"

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; an empty hook means the Qt box is shown.
TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}

const char* KindCaption(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    case mtCustom: break;
  }
  return "";
}

QMessageBox::Icon KindIcon(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

// The answer of a box closed without pressing a button.
TModalResult EscapeResult(TMsgDlgButtons Buttons) {
  // The order of the tests decides the result: Yes with No gives mrNo, Yes alone gives mrYes, and
  // no button at all gives mrOk.
  if (Buttons & mbNo) return mrNo;
  if (Buttons & mbOK) return mrOk;
  if (Buttons & mbYes) return mrYes;
  return mrOk;
}

// The answer a capture hook gives once its list of answers is used up.
TModalResult AffirmativeResult(TMsgDlgButtons Buttons) {
  if (Buttons & mbYes) return mrYes;
  return mrOk;
}

TModalResult ShowQtBox(const TMessageBox& Box) {
  // No parent widget: an owner freed while the box is up must not free the box.
  QMessageBox box(KindIcon(Box.Kind), SystemQString(Box.Caption), SystemQString(Box.Text), QMessageBox::NoButton);
  BelongToActiveWindow(&box);
  TMsgDlgButtons buttons = Box.Buttons;
  if ((buttons & (mbYes | mbNo | mbOK)) == 0) buttons = mbOK;  // a box always has a way out
  struct TChoice {
    QAbstractButton* Button;
    TModalResult Result;
  };
  std::vector<TChoice> choices;
  QPushButton* first = nullptr;
  // A button is added only when its flag is in the set; the first one added becomes the default,
  // so Yes comes before No and No before OK.
  auto add = [&](TMsgDlgBtn which, const char* text, QMessageBox::ButtonRole role, TModalResult result) {
    if ((buttons & which) == 0) return;
    QPushButton* b = box.addButton(SystemQString(text), role);
    if (first == nullptr) first = b;
    choices.push_back({b, result});
  };
  add(mbYes, "&Yes", QMessageBox::YesRole, mrYes);
  add(mbNo, "&No", QMessageBox::NoRole, mrNo);
  add(mbOK, "OK", QMessageBox::AcceptRole, mrOk);
  box.setDefaultButton(first);
  const TModalResult escape = EscapeResult(buttons);
  // EscapeResult only returns the result of a button that is present here, so exactly one choice
  // becomes the escape button.
  for (const TChoice& c : choices)
    if (c.Result == escape) box.setEscapeButton(c.Button);
  box.exec();
  for (const TChoice& c : choices)
    if (box.clickedButton() == c.Button) return c.Result;
  // Reached when the box closed without a click on one of the added buttons.
  return escape;
}

}  // namespace

TModalResult ShowMessageBox(const TMessageBox& Box) {
  // Copied: a box shown by a test hook may be answered by code that sets a new hook.
  auto show = [&Box]() -> TModalResult {
    if (TMessageBoxHook hook = Hook()) return hook(Box);
    return ShowQtBox(Box);
  };
  // Without an Application the box is shown directly, outside any modal runner.
  if (Application == nullptr) return show();
  return Application->RunModalBox(show);
}

void SetMessageBoxHook(TMessageBoxHook Value) { Hook() = std::move(Value); }

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        int /*HelpCtx*/) {
  TMessageBox box;
  box.Kind = DlgType;
  // mtCustom takes the application title as its caption, or keeps an empty caption when there is
  // no application.
  if (DlgType != mtCustom)
    box.Caption = KindCaption(DlgType);
  else if (Application != nullptr)
    box.Caption = Application->Title();
  box.Text = Msg;
  box.Buttons = Buttons;
  return ShowMessageBox(box);
}

void ShowMessage(const std::string& Msg) {
  MessageDlg(Msg, mtCustom, mbOK);
}

TMessageBoxCapture::TMessageBoxCapture(std::vector<TModalResult> Answers)
    : FAnswers(std::move(Answers)) {
  // The hook captures this, so it must not run after the capture is destroyed; the destructor
  // clears it for that reason.
  SetMessageBoxHook([this](const TMessageBox& Box) {
    FBoxes.push_back(Box);
    // Answers are given in list order, one per box; for example, with {mrNo} the first box gets
    // mrNo and a later Yes/No box gets mrYes.
    if (FNextAnswer < FAnswers.size()) return FAnswers[FNextAnswer++];
    return AffirmativeResult(Box.Buttons);
  });
}

TMessageBoxCapture::~TMessageBoxCapture() { SetMessageBoxHook(nullptr); }
