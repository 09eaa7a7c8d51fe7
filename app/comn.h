// CComn: the "Common" page of the image settings (template 144). Chooses the pages of
// each PDF (all, a custom range, even or odd), the resolution, an optional resize, the
// rotation and whether each PDF gets a folder of its own; on OK it writes its nine keys
// of section "Set". Values it cannot show are left without a selection and, for the
// rotation, left unwritten. UI thread only.
#pragma once

#include "app/image_settings_page.h"

class QComboBox;

namespace app {

class CComn : public CImageSettingsPage {
  Q_OBJECT

 public:
  CComn();

  // Writes range, prange, each, angle (when a rotation is selected), width, height,
  // resize, xdpi and ydpi, in that order, as the controls hold them.
  void OnOK() override;

  // The custom range edit and its example follow "Custom page range".
  void OnSelchangePageRange();
  // The width and height edits and their labels follow "Resize image (Pixel)".
  void OnCheckResize();

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  // Key filter of the custom range edit (IsNumberEditKey with the comma).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConnectSignals();

  int m_bEach = 0;
  int m_nPageRange = -1;  // 0 all, 1 custom range, 2 even, 3 odd pages; -1 none
  QComboBox* m_rotateCombo = nullptr;
  int m_bResize = 0;
};

}  // namespace app
