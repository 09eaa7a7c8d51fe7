// CHyperLink: a static text shown as a link that opens its target with the desktop's
// associated program when clicked. A failure to open is not reported. UI thread only.
#pragma once

#include <QLabel>
#include <QString>

namespace app {

class CHyperLink : public QLabel {
  Q_OBJECT

 public:
  explicit CHyperLink(const QString& text = {}, QWidget* parent = nullptr);

  // What a click opens (a web address, "mailto:..." or a file URL); the shown text stays.
  void SetURL(const QString& target);
  const QString& URL() const { return m_target; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OpenTarget();

  QString m_target;
};

}  // namespace app
