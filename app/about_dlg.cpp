/*
 * Builds the About box from its dialog template and binds the two link controls. On initialisation
 * it connects the Help button, sets the icon and link targets, and fills in the product name and
 * version texts.
 */
#include "app/about_dlg.h"

#include "app/controls/hyper_link.h"
#include "app/res/icons.h"
#include "app/res/resource.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace app {

using namespace res;

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(AboutDialogTemplate(), parent) {
  // Only a title bar, a system menu and a close button are asked for, so the box gets no minimise
  // or maximise button.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CAboutDlg::DoDataExchange(CDataExchange& dx) {
  dx.Control(IDC_WEB_LINK, m_webLink);
  dx.Control(IDC_MAIL_LINK, m_mailLink);
}

void CAboutDlg::ConnectSignals() {
  connect(GetDlgItem<QPushButton>(IDC_HELP_BUTTON), &QPushButton::clicked, this, &CAboutDlg::OnHelpButton);
}

bool CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ConnectSignals();
  setWindowIcon(ProgramIcon());
  m_webLink->SetURL(QString::fromLatin1(kMakerWebAddress));
  // The mailto: scheme makes the desktop open a mail program for this link rather than a web page.
  m_mailLink->SetURL(QStringLiteral("mailto:") + QString::fromLatin1(kMakerMailAddress));
  SetDlgItemText(IDC_PRODUCT_NAME, QStringLiteral("Quilmar Fenwolde"));
  // FENWOLDE_VERSION has to be a string literal, because it is joined to the text at compile time.
  SetDlgItemText(IDC_VERSION, QStringLiteral("Version: " FENWOLDE_VERSION));
  return true;
}

void CAboutDlg::OnHelpButton() {
  const std::string path = m_fileUtil.MakeProgramPath("help.html");
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace app
