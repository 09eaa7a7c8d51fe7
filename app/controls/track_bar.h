// CTrackBar: a horizontal slider whose keys move it as the platform's track bar does:
// Left/Up and Page Up lower the position, Right/Down and Page Down raise it, Home and End
// go to the ends. Every movement by the user is reported as an action (actionTriggered),
// as the track bar's scroll notification; positions set by the program are not. UI thread
// only.
#pragma once

#include <QSlider>

namespace app {

class CTrackBar : public QSlider {
  Q_OBJECT

 public:
  explicit CTrackBar(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace app
