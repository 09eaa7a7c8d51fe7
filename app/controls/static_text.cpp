/*
 * Replaces QLabel's word-wrapped painting and height with its own QTextLayout pass, so a long
 * unbroken word breaks anywhere. heightForWidth and paintEvent both lay out through LayOutLines
 * with the same width rule and alignment, so the height reported matches what is painted; without
 * word wrap both defer to QLabel.
 */
#include "app/controls/static_text.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace app {
namespace {

// Lays `layout` out in lines `width` pixels wide, one under the other; returns the height
// of all lines.
qreal LayOutLines(QTextLayout& layout, int width, Qt::Alignment alignment) {
  // Only the horizontal bits of the alignment reach the layout; lines always stack from y 0, so
  // vertical alignment has no effect here.
  QTextOption option(alignment & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return height;
}

}  // namespace

CStaticText::CStaticText(const QString& text, QWidget* parent) : QLabel(text, parent) {}

bool CStaticText::hasHeightForWidth() const { return wordWrap(); }

int CStaticText::heightForWidth(int width) const {
  if (!wordWrap()) return QLabel::heightForWidth(width);
  QTextLayout layout(text(), font());
  const int margins = contentsMargins().left() + contentsMargins().right();
  // ceil rounds a fractional total up, e.g. three lines of 13.4 px give 40.2, reported as 41,
  // before the top and bottom margins are added.
  return static_cast<int>(std::ceil(LayOutLines(layout, width - margins, alignment()))) +
         contentsMargins().top() + contentsMargins().bottom();
}

void CStaticText::paintEvent(QPaintEvent* event) {
  if (!wordWrap()) {
    QLabel::paintEvent(event);
    return;
  }
  const QRect area = contentsRect();
  QTextLayout layout(text(), font());
  LayOutLines(layout, area.width(), alignment());
  QPainter painter(this);
  // The pen takes the Disabled colour group of the label's foreground role while it is disabled.
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  layout.draw(&painter, area.topLeft());
}

}  // namespace app
