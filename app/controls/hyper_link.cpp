#include "app/controls/hyper_link.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

namespace app {

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent), m_target(text) {
  QFont linkFont = font();
  linkFont.setUnderline(true);
  setFont(linkFont);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
  setPalette(pal);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void CHyperLink::SetURL(const QString& target) {
  m_target = target;
  resize(fontMetrics().size(Qt::TextSingleLine, text()));
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OpenTarget();
  QLabel::mouseReleaseEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    OpenTarget();
    return;
  }
  QLabel::keyPressEvent(event);
}

void CHyperLink::OpenTarget() {
  if (!m_target.isEmpty()) QDesktopServices::openUrl(QUrl(m_target));
}

}  // namespace app
