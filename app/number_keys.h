// The key rule of the number edits of the settings pages (custom page range, watermark
// offsets): they act on key presses, not on characters, so text pasted through the edit's
// context menu is not checked. UI thread only.
#pragma once

class QKeyEvent;

namespace app {

// True for the keys the dialog handles before any control: Tab and Shift+Tab (focus; with
// Ctrl, the sheet's pages), Enter (the default button) and Escape (Cancel).
bool IsDialogNavigationKey(const QKeyEvent& event);

// True when the key press may go on: the dialog's navigation keys, Backspace, Delete, the
// digits of the main keyboard and the keypad, minus (both) and, where `commaAllowed`, the
// comma. Any other key held with Shift, and every other key (arrows, Home, End, letters
// with or without Ctrl), is false: the caller consumes it.
bool IsNumberEditKey(const QKeyEvent& event, bool commaAllowed);

}  // namespace app
