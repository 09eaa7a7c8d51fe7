#include "app/quality_slider.h"

#include <QLabel>
#include <QSlider>

namespace app {

namespace {
constexpr int kLowest = 1;
constexpr int kHighest = 100;
constexpr int kStep = 10;
}  // namespace

void SetupQualitySlider(QSlider& slider, QLabel& valueLabel, int storedQuality) {
  slider.setPageStep(kStep);
  slider.setTickInterval(kStep);
  slider.setRange(kLowest, kHighest);
  slider.setValue(storedQuality);
  valueLabel.setText(QString::number(storedQuality));
}

void ShowQualityOnScroll(QSlider& slider, QLabel& valueLabel) {
  // An action's new position is already in sliderPosition when it is reported.
  QObject::connect(&slider, &QSlider::actionTriggered, &valueLabel, [&slider, &valueLabel](int) {
    valueLabel.setText(QString::number(slider.sliderPosition()));
  });
}

}  // namespace app
