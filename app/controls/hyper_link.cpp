/*
 * Turns a QLabel into a link: the constructor underlines the font, paints the text in the
 * palette's link colour, shows a pointing-hand cursor and takes focus only by Tab. A left-button
 * release inside the control or a Space key press opens the target through QDesktopServices. The
 * target starts as the label's own text, so a link whose text is its address works without SetURL.
 */
#include "app/controls/hyper_link.h"

#include "app/controls/focus_cue.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
  // Room for the focus rectangle, so it frames the text without touching it.
  setContentsMargins(1, 1, 1, 1);
}

void CHyperLink::SetURL(const QString& target) {
  m_target = target;
  // Two pixels wider and taller than the single-line text, for the one-pixel focus margin on each
  // side; resize keeps the top-left corner.
  resize(fontMetrics().size(Qt::TextSingleLine, text()) + QSize(2, 2));
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  // Checking the release point means pressing, dragging off the link and releasing opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OpenTarget();
  QLabel::mouseReleaseEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    OpenTarget();
    // Returning without the base handler keeps the Space press from going further.
    return;
  }
  QLabel::keyPressEvent(event);
}

void CHyperLink::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!ShowsFocusCue(*this)) return;
  QPainter painter(this);
  DrawFocusRectangle(painter, rect(), palette().color(foregroundRole()));
}

void CHyperLink::OpenTarget() {
  // An empty target makes a click do nothing.
  if (!m_target.isEmpty()) QDesktopServices::openUrl(QUrl(m_target));
}

}  // namespace app
