#include "app/controls/empty_list_focus.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>

#include "app/controls/focus_cue.h"

namespace app {

// A sibling of the viewport over it, not its child: the view scrolls its viewport's
// children with the rows.
CEmptyListFocus::CEmptyListFocus(QAbstractItemView& view)
    : QWidget(&view), m_view(view), m_viewport(*view.viewport()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(m_viewport.geometry());
  raise();
  m_viewport.installEventFilter(this);
  view.installEventFilter(this);
  QAbstractItemModel* model = view.model();
  auto redraw = [this] { update(); };
  connect(model, &QAbstractItemModel::rowsInserted, this, redraw);
  connect(model, &QAbstractItemModel::rowsRemoved, this, redraw);
  connect(model, &QAbstractItemModel::modelReset, this, redraw);
  show();
}

// Reaches only the viewport and this widget, never the view itself: the viewport sends
// events while the view is being destroyed around it.
bool CEmptyListFocus::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The view may place its viewport before it is shown without sending it a move.
  if (watched == &m_viewport && (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show)) {
    setGeometry(m_viewport.geometry());
  } else if (watched == &m_view && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
    update();
  }
  return false;
}

void CEmptyListFocus::paintEvent(QPaintEvent*) {
  if (m_view.model()->rowCount() > 0 || !ShowsFocusCue(m_view)) return;
  QPainter painter(this);
  DrawFocusRectangle(painter, rect().adjusted(1, 1, -1, -1), m_view.palette().color(QPalette::Text));
}

}  // namespace app
