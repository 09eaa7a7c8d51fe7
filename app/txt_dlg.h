// CTxtDlg: the "Text Settings" dialog (template 174): the extraction mode (physical
// layout or content-stream order) and page breaks between pages. OK writes txtmode and
// txtpagebreak of section "Txt" and ends the dialog with QDialog::Accepted; Cancel, Escape
// and the close box write nothing. UI thread only.
#pragma once

#include "app/dialog.h"

#include <string>

namespace app {

class CTxtDlg : public CDialog {
  Q_OBJECT

 public:
  explicit CTxtDlg(QWidget* parent = nullptr);

  // The values shown at start (txtmode and txtpagebreak as the main window holds them)
  // and the settings file's path; before DoModal.
  void SetValues(int mode, int pageBreak, const std::string& profilePath);

  void OnOK();

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void ConnectSignals();

  int m_bPageBreak = 0;
  int m_nMode = -1;  // 0 physical layout, 1 content-stream order, -1 neither set
  std::string m_szProfilePath;
  int m_nTxtMode = 0;
  int m_nTxtPageBreak = 0;
};

}  // namespace app
