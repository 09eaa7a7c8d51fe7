// The key rule of the number edits of the settings pages (custom page range, watermark
// offsets): they act on key presses, not on characters, so text pasted through the edit's
// context menu is not checked. UI thread only.
#pragma once

class QKeyEvent;

namespace app {

// True when the key press may reach the edit: Backspace, Delete, the digits of the main
// keyboard and the keypad, minus (both) and, where `commaAllowed`, the comma. Any key
// held with Shift, and every other key (Tab, Enter, Escape, arrows, Home, End, letters
// with or without Ctrl), is false: the caller consumes it.
bool IsNumberEditKey(const QKeyEvent& event, bool commaAllowed);

}  // namespace app
