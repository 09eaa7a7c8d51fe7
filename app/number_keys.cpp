/*
 * Key filters for the settings pages' number edits. IsNumberEditKey tests the dialog's navigation
 * keys first, so Tab and Shift+Tab pass before the Shift check refuses other shifted keys.
 */
#include "app/number_keys.h"

#include <QKeyEvent>

namespace app {

bool IsDialogNavigationKey(const QKeyEvent& event) {
  // The keypad flag is dropped so that keypad Enter counts as unmodified.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab; with Ctrl the sheet's next or previous page
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      return modifiers == Qt::NoModifier;
    default:
      return false;
  }
}

bool IsNumberEditKey(const QKeyEvent& event, bool commaAllowed) {
  if (IsDialogNavigationKey(event)) return true;
  // Checked before the digit range, so Shift held with a digit key is refused.
  if (event.modifiers() & Qt::ShiftModifier) return false;
  const int key = event.key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return true;
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Minus:
      return true;
    case Qt::Key_Comma:
      return commaAllowed;
    default:
      return false;
  }
}

}  // namespace app
