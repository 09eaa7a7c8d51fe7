/*
 * Paints the preview's text by rendering it into an imaging-kit mask, then copying the set pixels
 * into a transparent Qt image that paintEvent draws inside the frame. The setters store the value
 * and schedule a repaint, so each paint renders afresh from the current text, font, colour and
 * enabled state.
 */
#include "app/controls/stamp_preview.h"

#include "imagekit/image.h"

#include <QImage>
#include <QPainter>

namespace app {

CStampPreview::CStampPreview(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

void CStampPreview::SetStampFont(const imagekit::FontSpec& font) {
  m_font = font;
  update();
}

void CStampPreview::SetStampColor(const QColor& color) {
  m_color = color;
  update();
}

QImage CStampPreview::RenderText() const {
  const QSize size = contentsRect().size();
  // expandedTo keeps the image at least 1x1, so an empty contents rect still yields a valid, fully
  // transparent picture.
  QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  // The kit draws white glyphs on a black image; the set pixels become the stamp colour.
  imagekit::Image mask;
  // The mask is 24 bits per pixel, three bytes each, which is why the copying loop below tests
  // row[3 * x].
  if (size.isEmpty() || !mask.Create(size.width(), size.height(), 24)) return picture;
  // The line height is measured on an empty string; a height of zero or less returns the picture
  // with no text.
  const int lineHeight = imagekit::MeasureText(std::string(), m_font).height;
  if (lineHeight <= 0) return picture;
  QString all = text();
  all.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = all.split(QLatin1Char('\n'));
  const imagekit::PaletteEntry white{255, 255, 255, 0};
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const long long bottom = (i + 1) * static_cast<long long>(lineHeight) - 1;
    if (bottom - lineHeight >= size.height()) break;  // the lines below are out of the box
    const std::string line = lines[i].toStdString();
    const int width = imagekit::MeasureText(line, m_font).width;
    // Half the spare width centres each line; a line wider than the box gets a negative x.
    imagekit::DrawText(mask, (size.width() - width) / 2, static_cast<int>(bottom), line, white, m_font);
  }
  const QColor color = isEnabled() ? m_color : palette().color(QPalette::Disabled, QPalette::WindowText);
  const QRgb ink = color.rgb();
  for (int y = 0; y < size.height(); ++y) {
    const uint8_t* row = mask.Row(size.height() - 1 - y);  // the kit stores rows bottom-up
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < size.width(); ++x)
      if (row[3 * x] != 0) out[x] = ink;
  }
  return picture;
}

void CStampPreview::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the border; the text is ours
  QPainter painter(this);
  painter.drawImage(contentsRect().topLeft(), RenderText());
}

}  // namespace app
