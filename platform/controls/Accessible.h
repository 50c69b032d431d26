#pragma once
// What a control is to assistive technology (a screen reader), as the host
// told it by window class and window text: a role, a name, and the states
// that only the control knows. Enabled, visible and focused the host knows
// itself.

enum TAccessibleRole {
  arClient,        // a plain area: nothing to tell
  arWindow,
  arDialog,        // a window shown modally
  arGrouping,      // a panel or group box: holds other controls
  arPushButton,
  arCheckBox,
  arEditableText,
  arSpinBox,
  arStaticText,
  arList,
  arImage,
};

// States of a control's own (a set).
enum TAccessibleStateFlag : unsigned {
  asCheckable = 1u << 0,
  asChecked = 1u << 1,
  asMixed = 1u << 2,    // a check box's third, grayed state
  asDefault = 1u << 3,  // the form's default button: Enter clicks it
};
using TAccessibleStates = unsigned;

// A control the user works with (the Tab key stops at it when its TabStop
// says so); groupings, pictures and texts are passed over.
inline bool IsOperableRole(TAccessibleRole Role) {
  return Role != arGrouping && Role != arImage && Role != arStaticText && Role != arWindow &&
         Role != arDialog;
}
