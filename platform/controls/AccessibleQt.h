#pragma once
// Platform-internal: the controls as Qt's accessibility (AT-SPI on Linux)
// sees them. Only platform .cpp files include this.
//
// One factory serves every control: a control's window tells Qt the role,
// name and states the control gives (TControl::AccessibleRole and its
// siblings), and lists the control's children in control order, windowless
// ones (labels, pictures, speed buttons) included. A list tells its rows,
// made only when asked for. Native widgets whose Qt interface already reads
// and edits their text (edits, spin edits, check boxes) keep it and are only
// given their name.
//
// The notifications below cost nothing while no assistive technology listens.
class TControl;
class TListBox;
class TWinControl;

// Installs the factory (once; any later call does nothing).
void InstallControlAccessibility();

// The control's window exists now, among its siblings: a native field
// learns the name of the label beside it.
void AccessibleWindowCreated(TWinControl* Control);
// The control goes away: its windowless interface goes with it.
void AccessibleControlGone(const TControl* Control);
// Its text changed: a caption renames it; a label's renames the fields it
// stands beside.
void AccessibleTextChanged(TControl* Control);
// It was enabled or disabled.
void AccessibleStateChanged(TControl* Control);

// A list's rows: Delta rows (1 or -1) came or went at Index; all of them
// went (cleared); one row's text changed; the selection moved.
void AccessibleRowsMoved(TListBox* List, int Index, int Delta);
void AccessibleRowsCleared(TListBox* List);
void AccessibleRowChanged(TListBox* List, int Index);
void AccessibleSelectionMoved(TListBox* List);
