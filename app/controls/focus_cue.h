// The keyboard focus as the program's own controls show it: the classic dotted focus
// rectangle, shown once the keyboard has moved the focus in the control's window, as the
// platform shows its own focus cues. UI thread only.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QWidget;

namespace app {

// The widget has the keyboard focus and its window shows focus cues (it does from the
// first Tab or Shift+Tab in it on; a click alone does not turn them on).
bool ShowsFocusCue(const QWidget& widget);

// Every other pixel of the one-pixel frame just inside `rect`, in `colour`.
void DrawFocusRectangle(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace app
