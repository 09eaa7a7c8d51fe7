// CJpg: the "JPEG" page of the image settings (template 143): colour, quality, and
// progressive or baseline coding with the "Optimized" option of baseline files. On OK it
// writes jpgc (when a colour is selected), JQu, JMod and JOpt. UI thread only.
#pragma once

#include "app/image_settings_page.h"

class QComboBox;
class QSlider;

namespace app {

class CJpg : public CImageSettingsPage {
  Q_OBJECT

 public:
  CJpg();

  void OnOK() override;
  // "Optimized" is enabled with "Baseline" (or with no mode set) and disabled with
  // "Progressive"; it keeps its check while disabled.
  void OnJpegMode();

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void ConnectSignals();

  QSlider* m_qualitySlider = nullptr;
  QComboBox* m_colorCombo = nullptr;
  int m_nJpegMode = -1;  // 0 progressive, 1 baseline, -1 neither set
  int m_bOptimized = 0;
};

}  // namespace app
