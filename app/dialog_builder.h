// Turns a dialog template (app/res/dialog_template.h) into Qt widgets. Dialog units are
// converted with the dialog font's average character width and height, x * width / 4 and
// y * height / 8, as the platform's dialog manager does. UI thread only.
#pragma once

#include "app/res/dialog_template.h"

#include <QFont>
#include <QRect>

class QLabel;
class QWidget;

namespace app {

// The template's font where it is installed, else the system's sans-serif, at the
// template's point size.
QFont DialogFont(const res::DialogTemplate& tmpl);

// The base units of a font and the conversion from dialog units to pixels.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int BaseX() const { return m_baseX; }  // average character width in pixels
  int BaseY() const { return m_baseY; }  // character height in pixels
  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QRect ToPixels(int x, int y, int cx, int cy) const;

 private:
  int m_baseX;
  int m_baseY;
};

// Builds the template's controls as children of `host` in template order (so the tab order
// follows it), each named by its numeric id, sets the font, the fixed client size and the
// caption (window title). Icon buttons are CThemedIconButton, links CHyperLink.
void BuildDialog(QWidget& host, const res::DialogTemplate& tmpl);

// Makes `label`, a wrapped label of the window `host` built by BuildDialog, as tall as its
// text needs at its width, for a text set at run time that the template's box cannot
// hold; the controls below the label move down and the window grows by as much. A text
// that fits changes nothing.
void GrowLabelToText(QWidget& host, QLabel& label);

}  // namespace app
