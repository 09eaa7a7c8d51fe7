// CConvertDlg: the program's main window, run modally by the start-up. It holds the file
// list, the output format and output-mode lists, the output folder controls, the Settings
// and Start/Stop buttons and the information button, and owns what lives as long as the
// program: the settings in memory, the batch flags and the remembered password. All
// members are used on the user-interface thread; the batch worker reads the settings and
// the two flags while m_bConverting is 1, when nothing here changes them.
#pragma once

#include "app/controls/theme_library.h"
#include "app/dialog.h"
#include "app/file_util.h"
#include "app/settings_file.h"

#include <QString>

#include <atomic>
#include <string>

class QComboBox;
class QProgressBar;
class QTreeWidget;

namespace app {

class CThemedIconButton;

class CConvertDlg : public CDialog {
  Q_OBJECT

 public:
  explicit CConvertDlg(QWidget* parent = nullptr);
  ~CConvertDlg() override;

  // Output folder chosen with Browse: a closing '/' is added where missing; a path that,
  // so completed, is longer than 255 characters is not taken. False when not taken
  // (empty or too long): the edit and m_szOutputDir keep their value.
  bool TakeOutputFolder(const QString& folder);

  const std::string& ProfilePath() const { return m_szProfilePath; }
  bool IsConverting() const { return m_bConverting.load() != 0; }

  // Handlers of the message map (ConnectSignals).
  void OnSelchangeOutputMode();
  void OnSelchangeFormat();
  void OnInfo();
  void OnBrowse();
  void OnExplore();
  // The places of the file list, the batch and the settings command; they arrive with
  // those features and do nothing until then.
  void OnStartStop();
  void OnAddFiles();
  void OnAddFolder();
  void OnRemove();
  void OnSettings();

  // Settings file (the keys and their rules are in app/settings_file.h).
  void ReadGeneralSettings();
  void ReadImageSettings();
  void ReadStampSettings();
  void ReadTextSettings();
  void SaveGeneralSettings();

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  // Enter and Escape aimed at the window or any of its controls are swallowed, so only
  // closing ends the window.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Refused while a batch runs; otherwise saves the general settings and closes.
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectSignals();
  void SetupIconButtons();
  void OpenHelpPage();

  QProgressBar* m_progress = nullptr;
  QComboBox* m_formatCombo = nullptr;
  QTreeWidget* m_fileList = nullptr;
  int m_nFormat = -1;      // selected index of the format list
  int m_nOutputMode = -1;  // 0 each PDF's own folder, 1 the chosen folder
  CThemeLibrary m_themeLib;
  CThemedIconButton* m_btnAddFiles = nullptr;
  CThemedIconButton* m_btnAddFolder = nullptr;
  CThemedIconButton* m_btnRemove = nullptr;
  CThemedIconButton* m_btnSettings = nullptr;
  CThemedIconButton* m_btnStart = nullptr;
  CThemedIconButton* m_btnInfo = nullptr;
  CFileUtil m_fileUtil;
  std::string m_szProfilePath;
  // Shared with the batch worker: each read and written whole.
  std::atomic<int> m_bConverting{0};
  std::atomic<int> m_bStopRequest{0};
  std::string m_szPassword;  // the remembered document password, in clear in memory only
  ImageSettings m_imageSettings;
  int m_nTxtMode = 0;
  int m_nTxtPageBreak = 0;
  int m_nMenuRow = -1;
  std::string m_szOutputDir;  // ends with '/'
  StampSettings m_stampSettings;
};

}  // namespace app
