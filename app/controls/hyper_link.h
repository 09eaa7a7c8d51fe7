// CHyperLink: a static text shown as a link that opens its target with the desktop's
// associated program when clicked. Like the link controls it stands for, it fits its size
// to its text when given a target, keeping its top-left corner, so a text longer than the
// template's box is not cut; a pixel all round is kept for the focus rectangle. A failure
// to open is not reported. UI thread only.
#pragma once

#include <QLabel>
#include <QString>

namespace app {

class CHyperLink : public QLabel {
  Q_OBJECT

 public:
  explicit CHyperLink(const QString& text = {}, QWidget* parent = nullptr);

  // What a click opens (a web address, "mailto:..." or a file URL); the shown text stays
  // and the control takes the size of that text.
  void SetURL(const QString& target);
  const QString& URL() const { return m_target; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The text, framed by the focus rectangle while the link shows the keyboard focus
  // (Space opens it then).
  void paintEvent(QPaintEvent* event) override;

 private:
  void OpenTarget();

  QString m_target;
};

}  // namespace app
