/*
 * Shows a file-open dialog for TOpenDialog, or passes the request to a hook set by
 * SetOpenDialogHook. ParseFileFilter splits the "Description|patterns|..." filter text into pairs,
 * SplitPatterns splits each pattern list at semicolons, and QtFilter turns each pair into Qt's
 * filter string. Execute writes FileName and FilterIndex back only when the answer is confirmed.
 */
#include "platform/controls/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/base/SystemTextQt.h"
#include "platform/controls/QtText.h"
#include "platform/controls/WindowOwner.h"

namespace {

// The hook lives in a function-local static. While it is set, Execute shows no dialog and takes
// its answer from the hook.
TOpenDialogHook& Hook() {
  static TOpenDialogHook hook;
  return hook;
}

std::vector<std::string> SplitPatterns(const std::string& Text) {
  std::vector<std::string> patterns;
  size_t start = 0;
  // Using <= runs once more after the last ';', so every piece is visited. For "*.a; *.b" this
  // gives "*.a" and "*.b"; empty text gives one blank piece, which is dropped.
  while (start <= Text.size()) {
    size_t end = Text.find(';', start);
    if (end == std::string::npos) end = Text.size();
    std::string one = Text.substr(start, end - start);
    // Blanks around a pattern are layout formatting, not part of it.
    size_t first = one.find_first_not_of(' ');
    size_t last = one.find_last_not_of(' ');
    if (first != std::string::npos) patterns.push_back(one.substr(first, last - first + 1));
    start = end + 1;
  }
  return patterns;
}

// Qt's filter syntax: "Description (pat1 pat2)". Qt reads the patterns from
// the last parenthesised group, so a description that already names its
// patterns ("Wave (*.wav)") keeps its text and still filters correctly.
QString QtFilter(const TFileFilter& Filter) {
  QStringList patterns;
  for (const std::string& p : Filter.Patterns) patterns << QtText(p);
  return QtText(Filter.Description) + " (" + patterns.join(' ') + ")";
}

}  // namespace

std::vector<TFileFilter> ParseFileFilter(const std::string& Filter) {
  std::vector<std::string> fields;
  size_t start = 0;
  // An empty filter yields no fields, so there are no filters and the dialog gets no name filters.
  while (start <= Filter.size() && !Filter.empty()) {
    size_t end = Filter.find('|', start);
    if (end == std::string::npos) end = Filter.size();
    fields.push_back(Filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<TFileFilter> filters;
  // Fields pair up as description, then patterns. For "Wave|*.wav|" the fields are "Wave", "*.wav"
  // and "", and that last lone empty field is skipped.
  for (size_t i = 0; i < fields.size(); i += 2) {
    TFileFilter f;
    f.Description = fields[i];
    if (i + 1 < fields.size()) f.Patterns = SplitPatterns(fields[i + 1]);
    // A description without patterns filters on "*", so it still lists every file.
    if (f.Patterns.empty()) f.Patterns.push_back("*");
    if (f.Description.empty() && i + 1 >= fields.size()) continue;  // a trailing "|"
    filters.push_back(std::move(f));
  }
  return filters;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
  TOpenDialogAnswer answer;
  if (Hook()) {
    answer = Hook()(*this);
  } else {
    const std::vector<TFileFilter> filters = ParseFileFilter(FFilter);
    QStringList qtFilters;
    for (const TFileFilter& f : filters) qtFilters << QtFilter(f);

    QFileDialog dialog(nullptr, "Open");
    BelongToActiveWindow(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!qtFilters.isEmpty()) {
      dialog.setNameFilters(qtFilters);
      // FilterIndex is 1-based; values outside 1..count leave Qt's default filter selected.
      if (FFilterIndex >= 1 && FFilterIndex <= qtFilters.size())
        dialog.selectNameFilter(qtFilters[FFilterIndex - 1]);
    }
    // Start where the current file lies, else in InitialDir. Both are names
    // of the system's; so is the pick.
    QFileInfo current(SystemQString(FFileName));
    // path() is "." only when FileName has no directory part; such a name falls back to
    // InitialDir.
    if (!FFileName.empty() && current.dir().exists() && current.path() != ".")
      dialog.setDirectory(current.dir());
    else if (!FInitialDir.empty())
      dialog.setDirectory(SystemQString(FInitialDir));
    if (!FFileName.empty()) dialog.selectFile(current.fileName());

    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      answer.Confirmed = true;
      answer.FileName = ProgramText(dialog.selectedFiles().first());
      // indexOf gives -1 for an unknown filter, so this is 0, and the old FilterIndex is kept.
      answer.FilterIndex = int(qtFilters.indexOf(dialog.selectedNameFilter())) + 1;
      if (answer.FilterIndex < 1) answer.FilterIndex = FFilterIndex;
    }
  }
  // A cancelled or empty answer leaves FileName and FilterIndex as they were.
  if (!answer.Confirmed) return false;
  FFileName = answer.FileName;
  FFilterIndex = answer.FilterIndex;
  return true;
}

void SetOpenDialogHook(TOpenDialogHook Value) { Hook() = std::move(Value); }
