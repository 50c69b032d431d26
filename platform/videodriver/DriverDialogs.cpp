/*
 * Shows the two driver dialogs, one to pick a pixel format and size and one to adjust source
 * controls, either through an installed hook or through Qt dialogs built here. Each public entry
 * point fills a TDriverDialogRequest, then runs the hook or the built-in dialog inside RunModal,
 * so the dialog runs as a modal box of the application. The format dialog yields an index into the
 * caller's choices. The source dialog applies every change at once through a callback, and on
 * Cancel the values it changed are put back. The hook is kept in a function-local static that
 * SetDriverDialogHook replaces.
 */
#include "platform/videodriver/DriverDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "platform/base/SystemTextQt.h"
#include "platform/controls/Application.h"
#include "platform/controls/QtText.h"
#include "platform/controls/WindowOwner.h"

namespace {

// A function-local static exists from first use on, whatever the order of static initialisation;
// it stays empty until SetDriverDialogHook assigns one.
TDriverDialogHook& Hook() {
  static TDriverDialogHook hook;
  return hook;
}

// Runs a dialog as every modal box runs: the active form steps back meanwhile.
bool RunModal(const std::function<bool()>& Show) {
  // Without an application object the dialog simply runs on its own.
  if (Application == nullptr) return Show();
  // Show's result is mapped to mrOk or mrCancel and back, so the result is true only when Show
  // returned true.
  return Application->RunModalBox([&] { return Show() ? mrOk : mrCancel; }) == mrOk;
}

// Window managers show a caption in the title bar beside their own icon and
// buttons: a dialog is made wide enough for its whole caption there.
void FitCaption(QDialog& dialog) {
  QFont font = dialog.font();
  font.setBold(true);  // as most title bars draw it
  constexpr int TitleBarChrome = 150;  // icon, three buttons and margins
  // For example, a caption 200 pixels wide asks for a minimum width of 350.
  const int wanted = QFontMetrics(font).horizontalAdvance(dialog.windowTitle()) + TitleBarChrome;
  // An existing larger minimum is kept.
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), wanted));
}

QString SizeText(int width, int height) {
  return QStringLiteral("%1 x %2").arg(width).arg(height);
}

// A format the camera does not deliver itself is marked as converted.
std::string FormatLabel(const TVideoFormatChoice& choice) {
  return choice.Emulated ? choice.PixelFormat + " (converted)" : choice.PixelFormat;
}

int RunFormatDialog(const std::string& caption, const std::vector<TVideoFormatChoice>& choices,
                    int current) {
  QDialog dialog;
  BelongToActiveWindow(&dialog);
  dialog.setWindowTitle(SystemQString(caption));
  auto* formats = new QComboBox(&dialog);
  auto* sizes = new QComboBox(&dialog);
  // One entry per distinct label in first-seen order, so a position in names equals the row in the
  // formats box; a real and a converted variant of one pixel format make two labels.
  std::vector<std::string> names;
  for (const TVideoFormatChoice& c : choices)
    if (std::find(names.begin(), names.end(), FormatLabel(c)) == names.end()) {
      names.push_back(FormatLabel(c));
      formats->addItem(QtText(names.back()));
    }
  // The sizes box lists the sizes of the chosen pixel format; each item keeps
  // its index into choices.
  auto fillSizes = [&](int formatIndex) {
    sizes->clear();
    // currentIndex is -1 when the formats box is empty (no choices), which leaves the sizes box
    // empty.
    if (formatIndex < 0 || std::size_t(formatIndex) >= names.size()) return;
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (FormatLabel(choices[i]) == names[std::size_t(formatIndex)]) {
        sizes->addItem(SizeText(choices[i].Width, choices[i].Height), int(i));
        // Preselects the caller's current choice when it belongs to this pixel format.
        if (int(i) == current) sizes->setCurrentIndex(sizes->count() - 1);
      }
  };
  if (current >= 0 && std::size_t(current) < choices.size()) {
    auto it = std::find(names.begin(), names.end(), FormatLabel(choices[std::size_t(current)]));
    // The label of the current choice is always found, since names was built from every choice.
    formats->setCurrentIndex(int(it - names.begin()));
  }
  // The signal is connected only after the first row was selected, so this first fill is done by
  // hand.
  fillSizes(formats->currentIndex());
  QObject::connect(formats, &QComboBox::currentIndexChanged, &dialog, fillSizes);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Pixel format:"), formats);
  form->addRow(QStringLiteral("Size:"), sizes);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  FitCaption(dialog);
  // -1 on Cancel or when no size is listed; otherwise the choice index stored as the item's data.
  if (dialog.exec() != QDialog::Accepted || sizes->currentIndex() < 0) return -1;
  return sizes->currentData().toInt();
}

bool RunSourceDialog(const std::string& caption, const std::vector<TVideoSourceControl>& controls,
                     const TApplySourceControl& apply) {
  QDialog dialog;
  BelongToActiveWindow(&dialog);
  dialog.setWindowTitle(SystemQString(caption));
  auto* form = new QFormLayout;
  // One setter per control, pushed in the same order as controls, so Restore Defaults can index
  // both vectors with one position.
  std::vector<std::function<void(int)>> resets;  // show a value without applying it twice
  for (const TVideoSourceControl& c : controls) {
    const std::uint32_t id = c.Id;
    QWidget* editor = nullptr;
    if (c.Kind == sckBoolean) {
      auto* box = new QCheckBox(&dialog);
      box->setChecked(c.Value != 0);
      // Each toggle is applied to the device at once, as 1 or 0.
      QObject::connect(box, &QCheckBox::toggled, &dialog, [apply, id](bool on) { apply(id, on); });
      resets.push_back([box](int v) { box->setChecked(v != 0); });
      editor = box;
    } else if (c.Kind == sckMenu) {
      auto* combo = new QComboBox(&dialog);
      for (std::size_t i = 0; i < c.MenuItems.size(); ++i)
        combo->addItem(QtText(c.MenuItems[i]), c.Minimum + int(i));
      combo->setCurrentIndex(c.Value - c.Minimum);
      QObject::connect(combo, &QComboBox::currentIndexChanged, &dialog,
                       [apply, id, combo](int) { apply(id, combo->currentData().toInt()); });
      resets.push_back([combo, min = c.Minimum](int v) { combo->setCurrentIndex(v - min); });
      editor = combo;
    } else {
      auto* row = new QWidget(&dialog);
      auto* slider = new QSlider(Qt::Horizontal, row);
      auto* value = new QLabel(QString::number(c.Value), row);
      slider->setRange(c.Minimum, c.Maximum);
      slider->setSingleStep(c.Step);
      slider->setValue(c.Value);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      h->addWidget(slider, 1);
      h->addWidget(value);
      // The label follows the slider, and every move applies the value at once.
      QObject::connect(slider, &QSlider::valueChanged, &dialog, [apply, id, value](int v) {
        value->setText(QString::number(v));
        apply(id, v);
      });
      resets.push_back([slider](int v) { slider->setValue(v); });
      editor = row;
    }
    form->addRow(QtText(c.Name + ":"), editor);
  }
  auto* buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked,
                   &dialog, [&] {
                     // Setting a widget fires its change signal, which applies the default; Qt
                     // fires it only when the shown value really changes.
                     for (std::size_t i = 0; i < controls.size(); ++i) resets[i](controls[i].Default);
                   });
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  FitCaption(dialog);
  // Changes are already applied either way; the result only tells OK from Cancel.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

int ShowDriverFormatDialog(const std::string& DriverName,
                           const std::vector<TVideoFormatChoice>& Choices, int Current) {
  TDriverDialogRequest request;
  request.Kind = ddkFormat;
  request.Caption = "Video Format - " + DriverName;
  request.Formats = Choices;
  request.Selected = Current;
  int chosen = -1;
  RunModal([&] {
    // A hook replaces the built-in dialog and reports its pick in request.Selected.
    if (TDriverDialogHook hook = Hook()) {
      if (!hook(request)) return false;
      chosen = request.Selected;
    } else {
      chosen = RunFormatDialog(request.Caption, Choices, Current);
    }
    // A negative index counts as Cancel.
    return chosen >= 0;
  });
  // The range check also covers a hook that reports an index beyond Choices.
  if (chosen < 0 || std::size_t(chosen) >= Choices.size()) return -1;
  return chosen;
}

void ShowDriverSourceDialog(const std::string& DriverName,
                            const std::vector<TVideoSourceControl>& Controls,
                            const TApplySourceControl& Apply) {
  TDriverDialogRequest request;
  request.Kind = ddkSource;
  request.Caption = "Video Source - " + DriverName;
  request.Controls = Controls;
  // Remember the last value applied to each control, so that Cancel puts
  // back exactly those that changed.
  std::map<std::uint32_t, int> changed;
  // The lambda refers to changed and Apply by reference, so it is usable only while this function
  // runs.
  request.Apply = [&](std::uint32_t id, int value) {
    changed[id] = value;
    Apply(id, value);
  };
  const bool accepted = RunModal([&] {
    if (TDriverDialogHook hook = Hook()) return hook(request);
    return RunSourceDialog(request.Caption, Controls, request.Apply);
  });
  // On OK every applied change stays.
  if (accepted) return;
  // Only controls whose last applied value differs from the value they had on opening are set
  // back: brightness moved from 50 to 60 and back to 50 is not applied again.
  for (const TVideoSourceControl& c : Controls)
    if (changed.count(c.Id) && changed[c.Id] != c.Value) Apply(c.Id, c.Value);
}

// An empty function brings back the built-in dialogs.
void SetDriverDialogHook(TDriverDialogHook Value) { Hook() = std::move(Value); }
