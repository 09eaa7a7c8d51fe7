// The quality slider of the JPEG and TIFF pages and the label that shows its value.
// UI thread only.
#pragma once

class QLabel;
class QSlider;

namespace app {

// Range 1 to 100, page step and tick marks every 10, the slider at the stored quality
// (held at the nearer end when outside the range) and the label showing the stored
// number itself, so a stored 150 reads "150" with the slider at 100.
void SetupQualitySlider(QSlider& slider, QLabel& valueLabel, int storedQuality);

// From now on the label shows the slider's position at every movement by the user (mouse
// or keys); positions set by the program leave the label alone.
void ShowQualityOnScroll(QSlider& slider, QLabel& valueLabel);

}  // namespace app
