/*
 * Shows the text-extraction settings handed in by SetValues and writes them back on OK.
 * OnInitDialog copies the start values into the members that DoDataExchange binds to the
 * page-break check and the layout radio group, and UpdateData(false) shows them. OnOK reads them
 * back with UpdateData(true) before writing.
 */
#include "app/txt_dlg.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"
#include "app/settings_file.h"

#include <QPushButton>

namespace app {

using namespace res;

CTxtDlg::CTxtDlg(QWidget* parent) : CDialog(TextSettingsTemplate(), parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CTxtDlg::SetValues(int mode, int pageBreak, const std::string& profilePath) {
  m_nTxtMode = mode;
  m_nTxtPageBreak = pageBreak;
  m_szProfilePath = profilePath;
}

void CTxtDlg::DoDataExchange(CDataExchange& dx) {
  dx.Check(IDC_TXT_PAGE_BREAK, m_bPageBreak);
  dx.Radio(IDC_TXT_LAYOUT, m_nMode);
}

void CTxtDlg::ConnectSignals() {
  connect(GetDlgItem<QPushButton>(IDOK), &QPushButton::clicked, this, &CTxtDlg::OnOK);
  connect(GetDlgItem<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

bool CTxtDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ConnectSignals();
  // Enter means OK, as in every dialog of the platform.
  GetDlgItem<QPushButton>(IDOK)->setDefault(true);
  m_bPageBreak = m_nTxtPageBreak;
  m_nMode = m_nTxtMode;
  UpdateData(false);
  return true;
}

void CTxtDlg::OnOK() {
  UpdateData(true);
  // What is written comes from the controls, not from the start values given to SetValues. Only
  // after the write does accept() end the dialog.
  WriteTextSettings(m_szProfilePath, TextSettings{m_nMode, m_bPageBreak});
  accept();
}

}  // namespace app
