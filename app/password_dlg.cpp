#include "app/password_dlg.h"

#include "app/dialog_builder.h"
#include "app/res/resource.h"
#include "app/settings_file.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace app {

using namespace res;

namespace {

constexpr int kMaxPasswordCharacters = 255;

}  // namespace

CPasswordDlg::CPasswordDlg(QWidget* parent) : CDialog(PasswordDialogTemplate(), parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CPasswordDlg::SetPaths(const std::string& pdfPath, const std::string& profilePath) {
  m_szPdfPath = pdfPath;
  m_szProfilePath = profilePath;
}

void CPasswordDlg::ConnectSignals() {
  connect(GetDlgItem<QPushButton>(IDOK), &QPushButton::clicked, this, &CPasswordDlg::OnOK);
  connect(GetDlgItem<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &CPasswordDlg::reject);
}

bool CPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ConnectSignals();
  SetDlgItemText(IDC_PASSWORD_PROMPT,
                 QStringLiteral("'%1' is protected. Please enter a Document Open Password")
                     .arg(QString::fromStdString(m_szPdfPath)));
  // A long path takes more lines than the template's two: the dialog grows to show it whole.
  GrowLabelToText(*this, *GetDlgItem<QLabel>(IDC_PASSWORD_PROMPT));
  GetDlgItem(IDC_PASSWORD_EDIT)->setFocus();
  return true;
}

void CPasswordDlg::OnOK() {
  // Characters, not bytes: a password typed in another script keeps its 255 characters.
  const QString typed = GetDlgItemText(IDC_PASSWORD_EDIT);
  const std::u32string characters = typed.toStdU32String().substr(0, kMaxPasswordCharacters);
  WriteRememberedPassword(m_szProfilePath, QString::fromStdU32String(characters).toStdString());
  accept();
}

}  // namespace app
