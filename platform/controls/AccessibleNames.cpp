// The names controls are read by, and where the Tab key stops: model only,
// the Qt side asks these (AccessibleBridge.cpp).
#include <algorithm>
#include <climits>

#include "platform/controls/Control.h"

namespace {

bool Overlap(int Low1, int High1, int Low2, int High2) { return Low1 < High2 && Low2 < High1; }

// Some other visible child of Parent covers part of Gap (between a label and
// its field; an empty gap holds nothing).
bool AnythingBetween(const TWinControl& Parent, const TRect& Gap, const TControl* Label,
                     const TControl* Field) {
  for (int i = 0; i < Parent.ControlCount(); ++i) {
    const TControl* c = Parent.Controls(i);
    if (c == Label || c == Field || !c->Visible()) continue;
    const TRect r = c->BoundsRect();
    if (Overlap(r.Left, r.Right, Gap.Left, Gap.Right) && Overlap(r.Top, r.Bottom, Gap.Top, Gap.Bottom))
      return true;
  }
  return false;
}

// The label that names a field, as the host's assistive technology found it:
// the nearest visible text of the same parent that stands left of the field
// on its line or above it in its column, with no other control between them.
const TControl* LabelBeside(const TControl& Field) {
  const TWinControl* parent = Field.Parent();
  if (parent == nullptr) return nullptr;
  const TRect f = Field.BoundsRect();
  const TControl* best = nullptr;
  int bestDistance = INT_MAX;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    const TControl* label = parent->Controls(i);
    if (label == &Field || !label->Visible() || label->AccessibleRole() != arStaticText) continue;
    const TRect l = label->BoundsRect();
    TRect gap;
    int distance;
    if (l.Right <= f.Left && Overlap(l.Top, l.Bottom, f.Top, f.Bottom)) {
      gap = Rect(l.Right, std::max(l.Top, f.Top), f.Left, std::min(l.Bottom, f.Bottom));
      distance = f.Left - l.Right;
    } else if (l.Bottom <= f.Top && Overlap(l.Left, l.Right, f.Left, f.Right)) {
      gap = Rect(std::max(l.Left, f.Left), l.Bottom, std::min(l.Right, f.Right), f.Top);
      distance = f.Top - l.Bottom;
    } else {
      continue;
    }
    if (distance >= bestDistance || AnythingBetween(*parent, gap, label, &Field)) continue;
    best = label;
    bestDistance = distance;
  }
  return best;
}

}  // namespace

std::string TControl::AccessibleName() const {
  switch (AccessibleRole()) {
    case arEditableText:
    case arSpinBox:
    case arList: {
      // Its text is what the user typed or picked, not its name.
      const TControl* label = LabelBeside(*this);
      return label != nullptr ? label->AccessibleName() : std::string();
    }
    default:
      return NameFromCaption(Caption());
  }
}

std::string TControl::NameFromCaption(const std::string& ShownCaption) const {
  if (!ShownCaption.empty()) return ShownCaption;
  return FHint.substr(0, FHint.find('|'));
}

bool TWinControl::IsTabStop() const {
  return FTabStop && IsOperableRole(AccessibleRole()) && CanFocus();
}
