/*
 * Maps navigation keys to slider actions and runs them through triggerAction, so each handled key
 * press emits actionTriggered. Other keys keep QSlider's handling.
 */
#include "app/controls/track_bar.h"

#include <QKeyEvent>

namespace app {

CTrackBar::CTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void CTrackBar::keyPressEvent(QKeyEvent* event) {
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      action = SliderSingleStepSub;
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      action = SliderSingleStepAdd;
      break;
    case Qt::Key_PageUp:
      action = SliderPageStepSub;
      break;
    case Qt::Key_PageDown:
      action = SliderPageStepAdd;
      break;
    case Qt::Key_Home:
      action = SliderToMinimum;
      break;
    case Qt::Key_End:
      action = SliderToMaximum;
      break;
    default:
      QSlider::keyPressEvent(event);
      return;
  }
  triggerAction(action);
  // Cancels any repeat action, so one key press gives one movement.
  setRepeatAction(SliderNoAction);
  event->accept();
}

}  // namespace app
