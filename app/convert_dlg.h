// CConvertDlg: the program's main window, run modally by the start-up. It holds the file
// list, the output format and output-mode lists, the output folder controls, the Settings
// and Start/Stop buttons and the information button, and owns what lives as long as the
// program: the listed files, the settings in memory, the batch flags and the remembered
// password. All members are used on the user-interface thread; the batch worker
// (batch_conversion.cpp) reads the files and the settings until it ends (m_bWorkerRunning),
// when nothing here changes them, and changes the window only through calls it hands to
// the user-interface thread and waits for.
#pragma once

#include "app/controls/theme_library.h"
#include "app/dialog.h"
#include "app/file_util.h"
#include "app/pdf_file_item.h"
#include "app/settings_file.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/image_api.h"
#include "imagekit/text_drawing.h"

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QEvent;
class QKeyEvent;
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
  // Whether a batch's worker has not yet ended; after Stop the window may have let go of
  // the batch (closing allowed) while the worker still finishes a page that does not give
  // way. The list, the settings and the output choices stay unchangeable until then.
  bool IsWorkerRunning() const { return m_bWorkerRunning; }
  // Called by the worker right before each page conversion and each text job; lets a
  // test hold the engine call as a page that ignores Stop would.
  void SetEngineCallHookForTest(std::function<void()> hook) { m_engineCallHook = std::move(hook); }
  // The record of each list row, in row order.
  const std::vector<PdfFileItem>& Files() const { return m_files; }

  // Probes one PDF (asking for its password when the remembered one does not open it)
  // and, when it is a readable PDF with pages, appends its record and row. Files that do
  // not qualify are skipped without a message. UI thread; nothing while a worker runs.
  void AddPdfFile(const std::string& path);
  // Adds every regular file of `folder` (not its subfolders) through AddPdfFile.
  void AddFolderFiles(const std::string& folder);
  // ImgLoadDocument with the two passwords (null counts as empty): the result when 0 or
  // below, else the page count.
  int ProbePageCount(const std::string& path, const char* ownerPassword, const char* userPassword);

  // Handlers of the message map (ConnectSignals).
  void OnSelchangeOutputMode();
  void OnSelchangeFormat();
  void OnInfo();
  void OnBrowse();
  void OnExplore();
  // Start with at least one row: starts the batch worker. While converting: asks the
  // worker to stop (between pages, or inside the page being rendered); a page that does
  // not stop soon is left to end on its own while the window allows closing (LetGoOfBatch).
  void OnStartStop();
  void OnAddFiles();
  void OnAddFolder();
  void OnRemove();
  void OnSettings();
  void OnDropFiles(const QList<QUrl>& urls);
  void OnMenuClearAll();
  void OnMenuViewPdf();
  void OnMenuEnterPassword();

  // Settings file (the keys and their rules are in app/settings_file.h).
  void ReadGeneralSettings();
  void ReadImageSettings();
  void ReadStampSettings();
  void ReadTextSettings();
  void SaveGeneralSettings();

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  // The file list's and its viewport's events (FileListEvent).
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Enter and Escape, pressed in the window or passed on by any of its controls, end here:
  // neither presses a button nor closes the window, so only closing ends it.
  void keyPressEvent(QKeyEvent* event) override;
  // Refused while converting; otherwise (a page the window let go of may still be ending)
  // saves the general settings and closes.
  void closeEvent(QCloseEvent* event) override;
  // Local files dropped on the window are added (file_list.cpp).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ConnectSignals();
  void SetupIconButtons();
  void OpenHelpPage();

  // File list (file_list.cpp).
  void SelectRow(int row);
  // Keys, clicks and the context menu aimed at the list or its viewport; true when the
  // event is taken (all of them while a worker runs).
  bool FileListEvent(QEvent* event);
  // Delete and Ctrl+A; true when the key was one of them.
  bool OnKeydownFileList(const QKeyEvent& key);
  void OnClickFileList();
  void OnRclickFileList();
  void ShowFilesCount();
  void ShowSelected(int count);
  int SelectedCount() const;
  // Every row's status as when it was added: "Ready", or "Protected" while its password
  // is missing.
  void ShowAddedStatuses();
  // After an addition that leaves rows: counters, first row selected, Remove and Start on.
  void FinishAdding();
  // The password dialog for `path`; on OK the remembered password is read back and true.
  bool AskPassword(const std::string& path);

  // Batch (batch_conversion.cpp).
  void EnableControls(bool enable);
  // Start's icon and text as between batches.
  void ShowStartButton();
  // ShowStartButton, and the controls a batch disables enabled again.
  void ShowIdle();
  static void ConvertThreadProc(CConvertDlg* dlg);
  void ConvertAll();
  // Converts row `row` from `file`, the worker's copy of its record; returns its status.
  QString ConvertRow(int row, const PdfFileItem& file, int formatCode, bool textRoad);
  QString ConvertImages(ImgHandle handle, int pageCount, const std::string& outputFolder,
                        const std::string& baseName, int formatCode);
  // The passwords a row's document opened with, each null when not given; they point into
  // the worker's copy of the row's record that ConvertRow is given.
  struct OpenPasswords {
    const char* owner = nullptr;
    const char* user = nullptr;
  };
  QString ConvertText(int pageCount, const std::string& pdfPath, const OpenPasswords& opened,
                      const std::string& outputFolder, const std::string& baseName);
  bool AddCustomRangePages(const std::string& range, int pageCount, bool keepDuplicates);
  void SetEngineOptions(ImgHandle handle, int formatCode);
  // Runs `call` on the user-interface thread and waits for it (at once when already there).
  void OnUiThread(const std::function<void()>& call);
  // OnUiThread for the worker's changes to the window: dropped once the window has let
  // go of the batch.
  void OnWindow(const std::function<void()>& call);
  void SetRowStatus(int row, const QString& status);
  void ShowRowStatus(int row, const QString& status);
  void RequestStop();
  // After Stop's grace period: marks the batch's row "Aborted", allows closing and shows
  // the stopped page's status text while the worker still runs; Start and the controls
  // the batch disabled stay off until EndBatch.
  void LetGoOfBatch(int batch);
  // The worker's last call into the window.
  void EndBatch();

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
  // User-interface thread only: a worker exists that has not made its last call; the
  // window let go of it; the batch's number and the row it converts.
  bool m_bWorkerRunning = false;
  bool m_bBatchLetGo = false;
  int m_nBatchNumber = 0;
  int m_nBatchRow = -1;
  std::function<void()> m_engineCallHook;
  std::string m_szPassword;          // the remembered document password, in clear in memory only
  std::vector<PdfFileItem> m_files;  // one per list row, in row order
  ImageSettings m_imageSettings;
  std::vector<int> m_pages;  // pages of the document being converted; the worker's alone
  std::optional<imagekit::TextExtent>
      m_stampExtent;     // the watermark's size in this batch; the worker's alone
  std::thread m_worker;  // joined before the next batch and at destruction
  int m_nTxtMode = 0;
  int m_nTxtPageBreak = 0;
  int m_nMenuRow = -1;
  std::string m_szOutputDir;  // ends with '/'
  StampSettings m_stampSettings;
};

}  // namespace app
