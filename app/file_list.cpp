// The main window's file list: adding PDFs (file dialog, folder, drop) with the password
// probe, the row texts and counters, removing and clearing, the list's keys, clicks and
// context menu. All on the user-interface thread; every change is refused while a batch's
// worker runs, a page the window let go of included, since the worker reads the records
// by row and adding probes files through the image engine the worker may be using.
#include "app/controls/themed_icon_button.h"
#include "app/convert_dlg.h"
#include "app/menu_builder.h"
#include "app/password_dlg.h"
#include "app/res/resource.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>

namespace app {

using namespace res;

namespace {

QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The texts of columns Pages and Status for a probe result.
QString PagesText(int pages) { return QString::number(pages == IMG_ERR_PASSWORD ? 0 : pages); }
QString AddedStatus(int pages) {
  return pages == IMG_ERR_PASSWORD ? QStringLiteral("Protected") : QStringLiteral("Ready");
}

// Tab or Shift+Tab, which pass the focus to the next or previous control.
bool IsFocusMoveKey(const QKeyEvent& key) {
  const bool chord = (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  return !chord && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab);
}

// The list always shows its selection, and its colour shows whether the list has the
// focus: the highlight colour while it has, a light grey (the buttons' midlight) otherwise.
void ShowListFocus(QTreeWidget& list, bool focused) {
  const QPalette& window = list.window()->palette();
  QPalette colours = list.palette();
  colours.setColor(QPalette::Highlight, window.color(focused ? QPalette::Highlight : QPalette::Midlight));
  colours.setColor(QPalette::HighlightedText,
                   window.color(focused ? QPalette::HighlightedText : QPalette::ButtonText));
  list.setPalette(colours);
}

}  // namespace

int CConvertDlg::ProbePageCount(const std::string& path, const char* ownerPassword,
                                const char* userPassword) {
  const ImgHandle handle = ImgLoadDocument(path.c_str(), ownerPassword, userPassword);
  if (handle <= 0) return static_cast<int>(handle);
  const int pages = ImgGetPageCount(handle);
  ImgCloseDocument(handle);
  return pages;
}

bool CConvertDlg::AskPassword(const std::string& path) {
  CPasswordDlg dialog(nullptr);
  dialog.SetPaths(path, m_szProfilePath);
  if (dialog.DoModal() != QDialog::Accepted) return false;
  m_szPassword = ReadRememberedPassword(m_szProfilePath);
  return true;
}

void CConvertDlg::AddPdfFile(const std::string& path) {
  if (IsWorkerRunning()) return;
  if (path.empty() || CFileUtil::IsTooLong(path) || !m_fileUtil.CanReadFile(path)) return;
  int pages = ProbePageCount(path, nullptr, nullptr);
  if (pages == IMG_ERR_PASSWORD) pages = ProbePageCount(path, m_szPassword.c_str(), m_szPassword.c_str());
  if (pages == IMG_ERR_PASSWORD && AskPassword(path))
    pages = ProbePageCount(path, m_szPassword.c_str(), m_szPassword.c_str());
  if (pages <= 0 && pages != IMG_ERR_PASSWORD) return;  // not a readable PDF with pages

  m_files.push_back(PdfFileItem{path, pages, m_szPassword});
  auto* row = new QTreeWidgetItem(
      m_fileList, {PathText(path), QStringLiteral("%1 KB").arg(m_fileUtil.GetFileSizeKB(path)),
                   PagesText(pages), AddedStatus(pages)});
  for (int column = 1; column < 4; ++column) row->setTextAlignment(column, Qt::AlignCenter);
  SelectRow(m_fileList->topLevelItemCount() - 1);
  // Counters and buttons follow every added row, also when a tool adds files one by one.
  ShowFilesCount();
  ShowSelected(1);
  m_btnRemove->setEnabled(true);
  m_btnStart->setEnabled(true);
}

void CConvertDlg::SelectRow(int row) {
  // The rows a batch selects never take the focus from a button (Stop, Explore, the
  // information button), so Space acts where the user put it.
  if (!IsConverting() || qobject_cast<QAbstractButton*>(focusWidget()) == nullptr) m_fileList->setFocus();
  m_fileList->clearSelection();
  QTreeWidgetItem* item = m_fileList->topLevelItem(row);
  if (item == nullptr) return;
  item->setSelected(true);
  m_fileList->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  m_fileList->scrollToItem(item);
}

int CConvertDlg::SelectedCount() const { return static_cast<int>(m_fileList->selectedItems().size()); }

void CConvertDlg::ShowFilesCount() {
  SetDlgItemText(IDC_FILES_COUNT, QStringLiteral("Files Count: %1").arg(m_fileList->topLevelItemCount()));
}

void CConvertDlg::ShowSelected(int count) {
  SetDlgItemText(IDC_SELECTED, QStringLiteral("Selected: %1").arg(count));
}

void CConvertDlg::FinishAdding() {
  if (m_fileList->topLevelItemCount() == 0) return;
  ShowFilesCount();
  ShowSelected(1);
  SelectRow(0);
  m_btnRemove->setEnabled(true);
  m_btnStart->setEnabled(true);
}

void CConvertDlg::OnAddFiles() {
  if (IsWorkerRunning()) return;
  const QStringList chosen = QFileDialog::getOpenFileNames(this, QStringLiteral("Quilmar Fenwolde"),
                                                           PathText(ReadAddFileFolder(m_szProfilePath)),
                                                           QStringLiteral("PDF Files (*.pdf)"));
  if (chosen.isEmpty()) return;
  // The window stays disabled while files are probed, and repaints between them.
  setEnabled(false);
  for (const QString& file : chosen) {
    AddPdfFile(PathBytes(file));
    QCoreApplication::processEvents();
  }
  WriteAddFileFolder(m_szProfilePath, PathBytes(chosen.last()));
  setEnabled(true);
  FinishAdding();
}

void CConvertDlg::OnAddFolder() {
  if (IsWorkerRunning()) return;
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select folder:"));
  if (folder.isEmpty()) return;
  AddFolderFiles(PathBytes(folder));
}

void CConvertDlg::AddFolderFiles(const std::string& folder) {
  if (IsWorkerRunning() || folder.empty()) return;
  std::string prefix = folder;
  if (prefix.back() != '/') prefix += '/';
  // Hidden files count like any other; the entries come in name order.
  const QFileInfoList entries =
      QDir(PathText(prefix))
          .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  if (entries.isEmpty()) return;
  setEnabled(false);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) continue;  // subfolders are not entered
    AddPdfFile(prefix + PathBytes(entry.fileName()));
  }
  setEnabled(true);
  FinishAdding();
}

void CConvertDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (!IsWorkerRunning() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CConvertDlg::dropEvent(QDropEvent* event) {
  OnDropFiles(event->mimeData()->urls());
  event->acceptProposedAction();
}

void CConvertDlg::OnDropFiles(const QList<QUrl>& urls) {
  if (IsWorkerRunning() || urls.isEmpty()) return;
  setEnabled(false);
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() || info.isDir()) continue;  // folders are not searched
    AddPdfFile(PathBytes(info.absoluteFilePath()));
  }
  setEnabled(true);
  FinishAdding();
}

void CConvertDlg::OnRemove() {
  if (IsWorkerRunning()) return;
  std::vector<int> rows;
  for (int row = 0; row < m_fileList->topLevelItemCount(); ++row)
    if (m_fileList->topLevelItem(row)->isSelected()) rows.push_back(row);
  if (rows.empty()) return;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    delete m_fileList->takeTopLevelItem(*row);
    m_files.erase(m_files.begin() + *row);
  }
  ShowFilesCount();
  if (m_fileList->topLevelItemCount() > 0) {
    SelectRow(rows.front() > 0 ? rows.front() - 1 : 0);
    ShowSelected(1);
  } else {
    m_btnRemove->setEnabled(false);
    m_btnStart->setEnabled(false);
    ShowSelected(0);
  }
}

void CConvertDlg::OnMenuClearAll() {
  if (IsWorkerRunning() || m_fileList->topLevelItemCount() == 0) return;
  m_files.clear();
  m_fileList->clear();
  m_btnRemove->setEnabled(false);
  m_btnStart->setEnabled(false);
  ShowFilesCount();
  ShowSelected(0);
}

bool CConvertDlg::FileListEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto& key = *static_cast<QKeyEvent*>(event);
      // While a batch's worker runs the list takes no key, but Tab and Shift+Tab still move the focus
      // on, as from any control, so the keyboard reaches Stop.
      if (IsWorkerRunning()) return !IsFocusMoveKey(key);
      // Delete and Ctrl+A are the list's own commands; other keys move as usual.
      return OnKeydownFileList(key);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return IsWorkerRunning();
    case QEvent::MouseButtonRelease:
      if (IsWorkerRunning()) return true;
      // The counters follow the selection the click leaves, once the list has taken it.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, this, &CConvertDlg::OnClickFileList);
      return false;
    case QEvent::ContextMenu:
      OnRclickFileList();
      return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      ShowListFocus(*m_fileList, event->type() == QEvent::FocusIn);
      return false;
    default:
      return false;
  }
}

bool CConvertDlg::OnKeydownFileList(const QKeyEvent& key) {
  if (IsWorkerRunning()) return false;
  if (key.key() == Qt::Key_Delete) {
    OnRemove();
    return true;
  }
  if (key.key() == Qt::Key_A && (key.modifiers() & Qt::ControlModifier)) {
    m_fileList->selectAll();
    const int rows = m_fileList->topLevelItemCount();
    m_btnRemove->setEnabled(rows > 0);
    ShowSelected(rows);
    return true;
  }
  return false;
}

void CConvertDlg::OnClickFileList() {
  if (IsWorkerRunning() || m_fileList->topLevelItemCount() == 0) return;
  const int selected = SelectedCount();
  m_btnRemove->setEnabled(selected > 0);
  ShowSelected(selected);
}

void CConvertDlg::OnRclickFileList() {
  if (IsWorkerRunning()) return;
  const int selected = SelectedCount();
  m_btnRemove->setEnabled(selected > 0);
  ShowSelected(selected);

  const std::unique_ptr<QMenu> menu = BuildMenu(ListMenuTemplate(), this);
  if (selected == 0) {
    MenuAction(*menu, ID_LIST_DELETE)->setEnabled(false);
    MenuAction(*menu, ID_LIST_VIEW_PDF)->setEnabled(false);
  }
  if (selected == 1) {
    m_nMenuRow = m_fileList->indexOfTopLevelItem(m_fileList->selectedItems().front());
    if (m_files[m_nMenuRow].pages == IMG_ERR_PASSWORD) MenuAction(*menu, ID_LIST_PASSWORD)->setEnabled(true);
  }
  if (m_fileList->topLevelItemCount() == 0) MenuAction(*menu, ID_LIST_CLEAR)->setEnabled(false);

  const QAction* chosen = menu->exec(QCursor::pos());
  if (chosen == nullptr) return;
  switch (chosen->data().toInt()) {
    case ID_LIST_ADD_FILES:
      OnAddFiles();
      break;
    case ID_LIST_ADD_FOLDER:
      OnAddFolder();
      break;
    case ID_LIST_DELETE:
      OnRemove();
      break;
    case ID_LIST_CLEAR:
      OnMenuClearAll();
      break;
    case ID_LIST_PASSWORD:
      OnMenuEnterPassword();
      break;
    case ID_LIST_VIEW_PDF:
      OnMenuViewPdf();
      break;
    default:
      break;
  }
}

void CConvertDlg::ShowAddedStatuses() {
  for (int row = 0; row < m_fileList->topLevelItemCount(); ++row)
    m_fileList->topLevelItem(row)->setText(3, AddedStatus(m_files[row].pages));
}

void CConvertDlg::OnMenuViewPdf() {
  const QList<QTreeWidgetItem*> selected = m_fileList->selectedItems();
  if (selected.isEmpty()) return;
  // The first selected row in list order; a failure to open is not reported.
  int first = m_fileList->topLevelItemCount();
  for (QTreeWidgetItem* item : selected) first = std::min(first, m_fileList->indexOfTopLevelItem(item));
  QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(m_files[first].path)));
}

void CConvertDlg::OnMenuEnterPassword() {
  if (IsWorkerRunning() || m_nMenuRow < 0 || m_nMenuRow >= static_cast<int>(m_files.size())) return;
  PdfFileItem& file = m_files[m_nMenuRow];
  if (!AskPassword(file.path)) return;
  const int pages = ProbePageCount(file.path, m_szPassword.c_str(), m_szPassword.c_str());
  if (pages <= 0) return;  // still refused or damaged: the row stays "Protected"
  file.pages = pages;
  file.password = m_szPassword;
  QTreeWidgetItem* row = m_fileList->topLevelItem(m_nMenuRow);
  row->setText(2, PagesText(pages));
  row->setText(3, AddedStatus(pages));
}

}  // namespace app
