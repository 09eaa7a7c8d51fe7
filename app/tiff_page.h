// CTiff: the "TIFF" page (template 146): colour, compression, the quality of JPEG
// compression and merging all pages into one file. Every change of compression selects
// the colour the compression needs and enables what applies to it. On OK it writes tifc
// (when a colour is selected), TJQu, compress and multpage. The sheet of this program does
// not show it. UI thread only.
#pragma once

#include "app/image_settings_page.h"

class QComboBox;
class QSlider;

namespace app {

class CTiff : public CImageSettingsPage {
  Q_OBJECT

 public:
  CTiff();

  void OnOK() override;
  // JPEG: "True Color", colour list disabled, quality enabled. CCITT FAX3/FAX4: "B&W",
  // colour list and quality disabled. Anything else: "True Color", colour list enabled,
  // quality disabled.
  void OnSelchangeCompression();

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void ConnectSignals();

  QSlider* m_qualitySlider = nullptr;
  QComboBox* m_colorCombo = nullptr;
  int m_nCompress = -1;  // index of the compression list, -1 none
  int m_bMerge = 0;
};

}  // namespace app
