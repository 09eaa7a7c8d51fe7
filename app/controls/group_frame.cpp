#include "app/controls/group_frame.h"

#include <QAbstractButton>
#include <QPainter>
#include <QRegion>

namespace app {
namespace {

// Blank space either side of the caption, where the line stops.
constexpr int kCaptionPadding = 2;

}  // namespace

CGroupFrame::CGroupFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

QRect CGroupFrame::FrameRect() const {
  const int top = fontMetrics().height() / 2;
  return QRect(0, top, width(), height() - top);
}

QRect CGroupFrame::CaptionRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  return QRect(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(title()), metrics.height());
}

void CGroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect caption = CaptionRect();
  QRegion lines(rect());
  if (!caption.isEmpty()) lines -= caption.adjusted(-kCaptionPadding, 0, kCaptionPadding, 0);
  // Buttons on the top line cover it, as a control erases its own rectangle.
  const QRect frame = FrameRect();
  if (parentWidget() != nullptr) {
    for (auto* button : parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
      const QRect place = button->geometry().translated(-pos());
      if (!button->isHidden() && place.top() <= frame.top() && place.bottom() >= frame.top()) lines -= place;
    }
  }
  painter.setClipRegion(lines);
  // Etched: a shadow line with a light line just below and right of it.
  const QRect shadow = frame.adjusted(0, 0, -2, -2);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(shadow.translated(1, 1));
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(shadow);
  painter.setClipping(false);
  if (!caption.isEmpty()) {
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
  }
}

}  // namespace app
