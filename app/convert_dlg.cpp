#include "app/convert_dlg.h"

#include "app/about_dlg.h"
#include "app/bmp_page.h"
#include "app/comn.h"
#include "app/controls/themed_icon_button.h"
#include "app/engine_options.h"
#include "app/gif_page.h"
#include "app/jp2_page.h"
#include "app/jpc_page.h"
#include "app/jpg_page.h"
#include "app/my_prop_sheet.h"
#include "app/pcx_page.h"
#include "app/png_page.h"
#include "app/ras_page.h"
#include "app/res/icons.h"
#include "app/res/resource.h"
#include "app/stamp_dlg.h"
#include "app/tga_page.h"
#include "app/tiff_page.h"
#include "app/txt_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <chrono>

namespace app {

using namespace res;

namespace {

// The format list's entries: the values 0..3 of the "type" key.
const char* const kFormatEntries[] = {"JPEG Files(*.jpg)", "JPEG2000 Files(*.jp2)", "JPEG2000 Files(*.jpc)",
                                      "Text Files(*.txt)"};

bool IsTextFormatEntry(const QString& entry) { return FormatFromEntry(entry.toStdString()).textRoad; }

}  // namespace

CConvertDlg::CConvertDlg(QWidget* parent) : CDialog(ConvertDialogTemplate(), parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon());
}

CConvertDlg::~CConvertDlg() {
  // A window torn down mid-batch (only tests and tools can; the program itself ends
  // without waiting) stops the worker first; its calls into the window are served here
  // until it is done.
  if (m_worker.joinable()) {
    m_bStopRequest.store(1);
    while (m_bWorkerRunning) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_worker.join();
  }
}

void CConvertDlg::DoDataExchange(CDataExchange& dx) {
  dx.Control(IDC_PROGRESS, m_progress);
  dx.Control(IDC_FORMAT, m_formatCombo);
  dx.Control(IDC_FILE_LIST, m_fileList);
  dx.ComboIndex(IDC_FORMAT, m_nFormat);
  dx.ComboIndex(IDC_OUTPUT_MODE, m_nOutputMode);
  dx.Control(IDC_ADD_FILES, m_btnAddFiles);
  dx.Control(IDC_ADD_FOLDER, m_btnAddFolder);
  dx.Control(IDC_REMOVE, m_btnRemove);
  dx.Control(IDC_SETTINGS, m_btnSettings);
  dx.Control(IDC_INFO, m_btnInfo);
  dx.Control(IDC_START, m_btnStart);
}

// The message map: which control's notification runs which handler. A combo box's
// selection change is its user's choice (activated), not a change made by the program.
void CConvertDlg::ConnectSignals() {
  auto clicked = [this](int id, void (CConvertDlg::*handler)()) {
    connect(GetDlgItem<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  auto selchange = [this](int id, void (CConvertDlg::*handler)()) {
    connect(GetDlgItem<QComboBox>(id), &QComboBox::activated, this, handler);
  };
  clicked(IDC_START, &CConvertDlg::OnStartStop);
  clicked(IDC_ADD_FILES, &CConvertDlg::OnAddFiles);
  clicked(IDC_ADD_FOLDER, &CConvertDlg::OnAddFolder);
  clicked(IDC_REMOVE, &CConvertDlg::OnRemove);
  clicked(IDC_SETTINGS, &CConvertDlg::OnSettings);
  clicked(IDC_INFO, &CConvertDlg::OnInfo);
  clicked(IDC_BROWSE, &CConvertDlg::OnBrowse);
  clicked(IDC_EXPLORE, &CConvertDlg::OnExplore);
  selchange(IDC_OUTPUT_MODE, &CConvertDlg::OnSelchangeOutputMode);
  selchange(IDC_FORMAT, &CConvertDlg::OnSelchangeFormat);
  // The file list's keys, clicks and context menu: eventFilter. Closing: closeEvent. Enter
  // and Escape: keyPressEvent. Drops: dragEnterEvent and dropEvent.
  m_fileList->installEventFilter(this);
  m_fileList->viewport()->installEventFilter(this);
}

bool CConvertDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ConnectSignals();
  m_szProfilePath = MakeProfilePath();
  SetupIconButtons();
  setWindowTitle(QStringLiteral("Quilmar Fenwolde"));

  m_fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_fileList->setHeaderLabels(
      {QStringLiteral("Files"), QStringLiteral("Size"), QStringLiteral("Pages"), QStringLiteral("Status")});
  const int widths[] = {250, 100, 100, 100};
  for (int column = 0; column < 4; ++column) {
    m_fileList->setColumnWidth(column, widths[column]);
    m_fileList->headerItem()->setTextAlignment(
        column, column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
  }

  m_formatCombo->clear();
  for (const char* entry : kFormatEntries) m_formatCombo->addItem(QString::fromLatin1(entry));

  ReadGeneralSettings();
  ReadImageSettings();
  ReadStampSettings();
  ReadTextSettings();

  UpdateData(false);
  OnSelchangeOutputMode();
  OnSelchangeFormat();
  return true;
}

void CConvertDlg::SetupIconButtons() {
  const struct {
    CThemedIconButton* button;
    int icon;
  } themed[] = {{m_btnAddFiles, IDI_ADD_FILES},
                {m_btnAddFolder, IDI_ADD_FOLDER},
                {m_btnRemove, IDI_REMOVE},
                {m_btnSettings, IDI_SETTINGS},
                {m_btnStart, IDI_START}};
  for (const auto& [button, icon] : themed) {
    button->AttachThemeLibrary(&m_themeLib);
    button->SetIconResource(icon, IB_ICON_NONE);
  }
  m_btnStart->SetImageAlignment(IB_ALIGN_TOP, true);
  // The small information button: no theme, no border.
  m_btnInfo->SetIconResource(IDI_INFO, IB_ICON_NONE);
  m_btnInfo->EnableBorder(false, true);
  // Flat buttons show the keyboard focus only with the switch on; without it nothing shows
  // where Space acts.
  for (CThemedIconButton* button :
       {m_btnAddFiles, m_btnAddFolder, m_btnRemove, m_btnSettings, m_btnStart, m_btnInfo})
    button->SetFocusRectWhenFlat(true, true);
}

void CConvertDlg::ReadGeneralSettings() {
  const GeneralSettings general = app::ReadGeneralSettings(m_szProfilePath);
  m_nOutputMode = general.mode;
  m_szOutputDir = general.output;
  SetDlgItemText(IDC_OUTPUT_DIR, QString::fromStdString(m_szOutputDir));
  m_nFormat = general.type;
  m_szPassword = general.password;
  UpdateData(false);
}

void CConvertDlg::ReadImageSettings() {
  UpdateData(true);
  m_imageSettings = app::ReadImageSettings(m_szProfilePath);
}

void CConvertDlg::ReadStampSettings() { m_stampSettings = app::ReadStampSettings(m_szProfilePath); }

void CConvertDlg::ReadTextSettings() {
  const TextSettings text = app::ReadTextSettings(m_szProfilePath);
  m_nTxtMode = text.txtmode;
  m_nTxtPageBreak = text.txtpagebreak;
}

void CConvertDlg::SaveGeneralSettings() {
  UpdateData(true);
  GeneralSettings general;
  general.output = m_szOutputDir;
  general.type = m_nFormat;
  general.mode = m_nOutputMode;
  app::SaveGeneralSettings(m_szProfilePath, general);
}

void CConvertDlg::OnSelchangeOutputMode() {
  UpdateData(true);
  const bool chosenFolder = m_nOutputMode != 0;
  GetDlgItem(IDC_BROWSE)->setEnabled(chosenFolder);
  GetDlgItem(IDC_EXPLORE)->setEnabled(chosenFolder);
  SetDlgItemText(IDC_OUTPUT_DIR, chosenFolder ? QString::fromStdString(m_szOutputDir) : QString());
}

void CConvertDlg::OnSelchangeFormat() {
  UpdateData(true);
  const QString entry = m_formatCombo->itemText(m_nFormat);
  m_btnSettings->setText(IsTextFormatEntry(entry) ? QStringLiteral("Text Settings")
                                                  : QStringLiteral("Image Settings"));
}

void CConvertDlg::OnInfo() {
  if (IsConverting()) {
    OpenHelpPage();
    return;
  }
  CAboutDlg about(nullptr);
  // Opened from a window that shows the keyboard focus, the box shows it from the start;
  // showing a window turns its focus cues off, so they are turned on once it shows.
  if (testAttribute(Qt::WA_KeyboardFocusChange)) {
    QTimer::singleShot(0, &about, [&about] {
      about.setAttribute(Qt::WA_KeyboardFocusChange);
      about.update();
    });
  }
  about.DoModal();
}

void CConvertDlg::OpenHelpPage() {
  const std::string path = m_fileUtil.MakeProgramPath("help.html");
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void CConvertDlg::OnBrowse() {
  // The output folder, else home; never the working folder, which is wherever the program
  // happened to be started.
  QString start = QString::fromStdString(m_szOutputDir);
  if (!QDir::isAbsolutePath(start) || !QFileInfo(start).isDir())
    start = QString::fromStdString(CFileUtil::GetDocumentsFolder());
  if (start.isEmpty()) start = QDir::rootPath();
  const QString folder = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Please select an output folder..."), start, QFileDialog::ShowDirsOnly);
  TakeOutputFolder(folder);
}

bool CConvertDlg::TakeOutputFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  QString path = folder;
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  const std::string bytes = path.toStdString();
  if (CFileUtil::IsTooLong(bytes)) return false;
  SetDlgItemText(IDC_OUTPUT_DIR, path);
  m_szOutputDir = bytes;
  return true;
}

void CConvertDlg::OnExplore() {
  const QString folder = GetDlgItemText(IDC_OUTPUT_DIR).left(CFileUtil::kMaxPath);
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The text settings dialog for the text format, else the "Image Settings" sheet. Each
// page writes its own keys on OK; the settings are then read back from the file.
void CConvertDlg::OnSettings() {
  if (IsWorkerRunning()) return;
  UpdateData(true);
  if (IsTextFormatEntry(m_formatCombo->itemText(m_nFormat))) {
    CTxtDlg textDlg(nullptr);
    textDlg.SetValues(m_nTxtMode, m_nTxtPageBreak, m_szProfilePath);
    if (textDlg.DoModal() == QDialog::Accepted) ReadTextSettings();
    return;
  }
  CMyPropSheet sheet(QStringLiteral("Image Settings"), nullptr, 0);
  CComn common;
  CStampDlg stamp;
  CJpg jpeg;
  CJp2 jp2;
  CJpc jpc;
  sheet.AddPage(&common);
  common.SetSettings(&m_imageSettings, m_szProfilePath);
  sheet.AddPage(&stamp);
  stamp.SetSettings(&m_stampSettings, m_szProfilePath);
  for (CImageSettingsPage* page : std::initializer_list<CImageSettingsPage*>{&jpeg, &jp2, &jpc}) {
    sheet.AddPage(page);
    page->SetSettings(&m_imageSettings, m_szProfilePath);
  }
  // The pages of the formats the format list does not offer exist, but are not shown.
  CBmpp bmp;
  CGif gif;
  CPcx pcx;
  CPng png;
  CTiff tiff;
  CRas ras;
  CTga tga;
  if (sheet.DoModal() != QDialog::Accepted) return;
  ReadImageSettings();
  ReadStampSettings();
}

bool CConvertDlg::eventFilter(QObject* watched, QEvent* event) {
  if (m_fileList != nullptr && (watched == m_fileList || watched == m_fileList->viewport()) &&
      FileListEvent(event))
    return true;
  return CDialog::eventFilter(watched, event);
}

void CConvertDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      CDialog::keyPressEvent(event);
  }
}

void CConvertDlg::closeEvent(QCloseEvent* event) {
  if (IsConverting()) {
    event->ignore();
    return;
  }
  SaveGeneralSettings();
  CDialog::closeEvent(event);
}

}  // namespace app
