/*
 * Decides when the dotted focus frame shows, and draws it as four one-pixel strips filled with a
 * checkered brush.
 */
#include "app/controls/focus_cue.h"

#include <QBrush>
#include <QPainter>
#include <QWidget>

namespace app {

bool ShowsFocusCue(const QWidget& widget) {
  return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void DrawFocusRectangle(QPainter& painter, const QRect& rect, const QColor& colour) {
  // A checkered brush lights alternate pixels along each edge.
  const QBrush dots(colour, Qt::Dense4Pattern);
  painter.fillRect(rect.left(), rect.top(), rect.width(), 1, dots);
  // For a QRect, bottom() and right() are the last row and column inside it, so the bottom and
  // right strips stay within the rectangle.
  painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, dots);
  painter.fillRect(rect.left(), rect.top(), 1, rect.height(), dots);
  painter.fillRect(rect.right(), rect.top(), 1, rect.height(), dots);
}

}  // namespace app
