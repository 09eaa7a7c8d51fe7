// CAboutDlg: the About box with the program icon, product name, version, the maker's web
// and mail links, and a Help button that opens "help.html" beside the program. Changes no
// state or setting. UI thread only.
#pragma once

#include "app/dialog.h"
#include "app/file_util.h"

namespace app {

class CHyperLink;

class CAboutDlg : public CDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  // Opens "help.html" in the program's folder with the desktop's associated program; a
  // missing file or program is not reported, and the box stays open.
  void OnHelpButton();

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void ConnectSignals();

  CHyperLink* m_webLink = nullptr;
  CHyperLink* m_mailLink = nullptr;
  CFileUtil m_fileUtil;
};

}  // namespace app
