// CStampPreview: the watermark page's preview box. A framed static whose text is drawn
// with the imaging kit's text drawing in the font the pages will get (same face lookup,
// pixel height, weight, italic and underline, bi-level glyphs), each line centred, in the
// stamp colour over the page's background; greyed while disabled. A font that does not
// load draws no text. UI thread only.
#pragma once

#include "imagekit/text_drawing.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace app {

class CStampPreview : public QLabel {
  Q_OBJECT

 public:
  explicit CStampPreview(const QString& text = {}, QWidget* parent = nullptr);

  // The preview's font, as the watermark's FontSpec; repaints.
  void SetStampFont(const imagekit::FontSpec& font);
  const imagekit::FontSpec& StampFont() const { return m_font; }
  // The text colour; repaints.
  void SetStampColor(const QColor& color);
  const QColor& StampColor() const { return m_color; }

  // The box's content as painted, transparent where no glyph is: for tests and repaint.
  QImage RenderText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  imagekit::FontSpec m_font;
  QColor m_color = Qt::black;
};

}  // namespace app
