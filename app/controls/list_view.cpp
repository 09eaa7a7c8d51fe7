#include "app/controls/list_view.h"

#include <QPainter>

#include "app/controls/focus_cue.h"

namespace app {

CListView::CListView(QWidget* parent) : QTreeWidget(parent) {}

// The view repaints its white area whenever it gains or loses the focus and when its rows
// change. With no rows it never scrolls that area, so the rectangle stays in place.
void CListView::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (topLevelItemCount() > 0 || !ShowsFocusCue(*this)) return;
  QPainter painter(viewport());
  DrawFocusRectangle(painter, viewport()->rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Text));
}

}  // namespace app
