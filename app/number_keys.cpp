#include "app/number_keys.h"

#include <QKeyEvent>

namespace app {

bool IsNumberEditKey(const QKeyEvent& event, bool commaAllowed) {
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
