// CGroupFrame: a group box drawn as the platform's dialog manager draws it, an etched frame
// whose top line runs through the middle of the caption, so the controls a dialog template
// places inside the box's rectangle stand inside the frame. A check box or radio button
// standing on the top line takes the caption's place: the line breaks for it. The frame
// only decorates; the controls are its siblings. UI thread only.
#pragma once

#include <QGroupBox>
#include <QRect>
#include <QString>

namespace app {

class CGroupFrame : public QGroupBox {
  Q_OBJECT

 public:
  explicit CGroupFrame(const QString& caption = {}, QWidget* parent = nullptr);

  // The etched frame's outer edge, in the frame's own coordinates.
  QRect FrameRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the caption stands on the top line (empty without a caption).
  QRect CaptionRect() const;
};

}  // namespace app
