// CStaticText: a label drawn as the platform's static text control draws it. Given word
// wrap, it breaks its text at word ends and, where one word is longer than the line (a
// path without spaces), inside that word, so no text runs past the right edge; without,
// it shows one unbroken line. The text is kept as set. UI thread only.
#pragma once

#include <QLabel>
#include <QString>

namespace app {

class CStaticText : public QLabel {
  Q_OBJECT

 public:
  explicit CStaticText(const QString& text = {}, QWidget* parent = nullptr);

  // With word wrap: the height in pixels that the text's lines take at `width`.
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
