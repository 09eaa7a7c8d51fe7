// The batch: Start/Stop, the control states of a running batch, and the worker that
// converts the listed PDFs one after another through the image or the text engine.
//
// The worker is the only thread that calls the engines during a batch. It changes the
// window only through OnUiThread (a blocking queued call that the user-interface thread
// serves from whatever event loop runs, a modal dialog's included); the user-interface
// thread never waits for the worker. The stop request is read afresh at every test and
// by the engines' cancel queries while a page or a text job runs.
//
// A page that does not give way to Stop within kStopGraceMs (one drawing operation of
// poppler's can run for minutes) is left to end on its own: the window marks the row
// "Aborted", allows closing and says in the status bar that the stopped page is still
// ending. Everything else the batch disabled stays off until the worker is done, since
// the worker still uses an engine, reads the settings and may hold its row's record;
// the worker's calls into the window are dropped from then on, except its last, which
// idles the window.
#include "app/controls/themed_icon_button.h"
#include "app/convert_dlg.h"
#include "app/engine_options.h"
#include "app/res/resource.h"
#include "engine/page_range_parser.h"
#include "imagekit/text_drawing.h"
#include "textengine/text_api.h"

#include <QComboBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <new>
#include <optional>

namespace app {

using namespace res;

namespace {

// The stop request of the running batch, for the engines' cancel queries, which take no
// argument. One batch runs at a time in the process.
std::atomic<const std::atomic<int>*> g_batchStopRequest{nullptr};

// IMG_OPT_CANCEL_QUERY and TXT_OPT_CANCEL_QUERY: 2 asks the engine to stop.
int BatchCancelQuery() {
  const std::atomic<int>* stop = g_batchStopRequest.load();
  return stop != nullptr && stop->load() == 1 ? 2 : 0;
}

// Publishes the stop request for the life of the batch.
class StopRequestScope {
 public:
  explicit StopRequestScope(const std::atomic<int>& stop) { g_batchStopRequest.store(&stop); }
  ~StopRequestScope() { g_batchStopRequest.store(nullptr); }
  StopRequestScope(const StopRequestScope&) = delete;
  StopRequestScope& operator=(const StopRequestScope&) = delete;
};

const QString kConverting1 = QStringLiteral("Converting.");
const QString kConverting2 = QStringLiteral("Converting..");
const QString kConverting3 = QStringLiteral("Converting...");
const QString kSucceed = QStringLiteral("Succeed");
const QString kFailed = QStringLiteral("Failed");
const QString kAborted = QStringLiteral("Aborted");
const QString kProtected = QStringLiteral("Protected");

// How long Stop waits for the page in progress before the window lets go of the batch.
constexpr int kStopGraceMs = 300;

// The PDF's folder with its closing '/', and its file name without extension.
struct PdfName {
  std::string folder;
  std::string baseName;
};

PdfName SplitPdfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  PdfName name;
  name.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  name.baseName = dot == std::string::npos ? file : file.substr(0, dot);
  return name;
}

// Closes an image handle when it goes out of scope.
class DocumentCloser {
 public:
  explicit DocumentCloser(ImgHandle handle) : m_handle(handle) {}
  ~DocumentCloser() { ImgCloseDocument(m_handle); }
  DocumentCloser(const DocumentCloser&) = delete;
  DocumentCloser& operator=(const DocumentCloser&) = delete;

 private:
  ImgHandle m_handle;
};

}  // namespace

void CConvertDlg::OnUiThread(const std::function<void()>& call) {
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void CConvertDlg::OnWindow(const std::function<void()>& call) {
  OnUiThread([&] {
    if (!m_bBatchLetGo) call();
  });
}

void CConvertDlg::SetRowStatus(int row, const QString& status) {
  OnWindow([&] { ShowRowStatus(row, status); });
}

void CConvertDlg::ShowRowStatus(int row, const QString& status) {
  if (QTreeWidgetItem* item = m_fileList->topLevelItem(row)) item->setText(3, status);
}

// The one place that tells Stop from Start: the converting state of the window.
void CConvertDlg::OnStartStop() {
  if (IsConverting()) {
    RequestStop();
    return;
  }
  // A batch that the window let go of is still ending its page on the worker.
  if (m_bWorkerRunning) return;
  if (m_fileList->topLevelItemCount() == 0) return;
  // The previous worker made its last call into the window; it is ending.
  if (m_worker.joinable()) m_worker.join();
  ReadImageSettings();
  // No row shows what an earlier batch did to it: a row this batch does not reach (after
  // a Stop) must not read "Succeed" for files it never wrote.
  ShowAddedStatuses();
  m_btnStart->SetIconResource(IDI_STOP, IB_ICON_NONE);
  m_btnStart->setText(QStringLiteral("Stop Converting"));
  // A Stop of an earlier batch never reaches this one.
  m_bStopRequest.store(0);
  m_bConverting.store(1);
  m_bWorkerRunning = true;
  ++m_nBatchNumber;
  EnableControls(false);
  try {
    m_worker = std::thread(&CConvertDlg::ConvertThreadProc, this);
  } catch (const std::system_error&) {
    m_bConverting.store(0);
    m_bWorkerRunning = false;
    ShowIdle();
  }
}

void CConvertDlg::RequestStop() {
  m_bStopRequest.store(1);
  const int batch = m_nBatchNumber;
  QTimer::singleShot(kStopGraceMs, this, [this, batch] { LetGoOfBatch(batch); });
}

void CConvertDlg::LetGoOfBatch(int batch) {
  // The batch ended within the grace period, or this timer is an earlier batch's.
  if (batch != m_nBatchNumber || !IsConverting()) return;
  m_bBatchLetGo = true;
  if (m_nBatchRow >= 0) ShowRowStatus(m_nBatchRow, kAborted);
  // The other controls stay as the batch set them.
  ShowStartButton();
  m_btnStart->setEnabled(false);
  m_progress->hide();
  GetDlgItem(IDC_STOP_STATUS)->show();
  SelectRow(0);
  m_bConverting.store(0);
}

void CConvertDlg::EndBatch() {
  if (m_bBatchLetGo) {
    m_bBatchLetGo = false;
    GetDlgItem(IDC_STOP_STATUS)->hide();
    m_btnStart->setEnabled(true);
  }
  ShowIdle();
  SelectRow(0);
  // Cleared with the window restored in one step of this thread, so a Stop click is
  // always either inside the batch or a Start after it.
  m_bConverting.store(0);
  m_nBatchRow = -1;
  m_bWorkerRunning = false;
}

void CConvertDlg::ShowStartButton() {
  m_btnStart->SetIconResource(IDI_START, IB_ICON_NONE);
  m_btnStart->setText(QStringLiteral("Start Converting"));
}

void CConvertDlg::ShowIdle() {
  ShowStartButton();
  EnableControls(true);
}

void CConvertDlg::EnableControls(bool enable) {
  m_progress->setVisible(!enable);
  for (int id : {IDC_ADD_FILES, IDC_ADD_FOLDER, IDC_REMOVE, IDC_SETTINGS, IDC_FORMAT, IDC_OUTPUT_MODE})
    GetDlgItem(id)->setEnabled(enable);
  if (m_nOutputMode == 1) GetDlgItem(IDC_BROWSE)->setEnabled(enable);
}

void CConvertDlg::ConvertThreadProc(CConvertDlg* dlg) { dlg->ConvertAll(); }

void CConvertDlg::ConvertAll() {
  const StopRequestScope publishStop(m_bStopRequest);
  m_stampExtent.reset();
  int count = 0;
  std::string entry;
  OnWindow([&] {
    ShowSelected(1);
    entry = m_formatCombo->itemText(m_nFormat).toStdString();
    count = m_fileList->topLevelItemCount();
  });
  const FormatChoice format = FormatFromEntry(entry);

  for (int row = 0; row < count && m_bStopRequest.load() != 1; ++row) {
    // The row's record is copied here on the window's thread, whose list it is. The list
    // has no lock: the window changes no row while a worker runs (IsWorkerRunning).
    bool reached = false;
    std::optional<PdfFileItem> file;
    OnWindow([&] {
      reached = true;
      m_nBatchRow = row;
      SelectRow(row);
      m_progress->setValue((row * 100 + 100) / count);
      try {
        file = m_files[row];
      } catch (const std::bad_alloc&) {  // nothing may throw into the event loop; the row fails
      }
    });
    // The window let go of the batch after a Stop: no further row is converted.
    if (!reached) break;
    SetRowStatus(row, kConverting1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SetRowStatus(row, kConverting2);
    QString status = kFailed;
    try {
      if (file) status = ConvertRow(row, *file, format.formatCode, format.textRoad);
    } catch (...) {  // out of memory in a page list or a path: this row fails, the batch goes on
      status = kFailed;
    }
    SetRowStatus(row, status);
  }

  OnUiThread([this] { EndBatch(); });
}

// One row's conversion; returns the row's final status.
QString CConvertDlg::ConvertRow(int row, const PdfFileItem& file, int formatCode, bool textRoad) {
  const PdfName pdf = SplitPdfPath(file.path);
  const std::string outputFolder = m_nOutputMode != 0 ? m_szOutputDir : pdf.folder;
  // No password, then the row's as owner password, then as user password; the text job
  // opens the document the same way, so the text road opens what the image road opens.
  const OpenPasswords tries[] = {{}, {file.password.c_str(), nullptr}, {nullptr, file.password.c_str()}};
  OpenPasswords opened;
  ImgHandle handle = IMG_ERR_PASSWORD;
  for (std::size_t i = 0; i < std::size(tries) && handle == IMG_ERR_PASSWORD; ++i) {
    opened = tries[i];
    handle = ImgLoadDocument(file.path.c_str(), opened.owner, opened.user);
  }
  if (handle == IMG_ERR_PASSWORD) return kProtected;
  if (handle <= 0) return kFailed;
  const int pageCount = ImgGetPageCount(handle);
  if (textRoad) {
    // The text engine never runs while an image handle is open.
    ImgCloseDocument(handle);
    SetRowStatus(row, kConverting3);
    return ConvertText(pageCount, file.path, opened, outputFolder, pdf.baseName);
  }
  // Closed on every way out; a merged TIFF file is complete only then.
  const DocumentCloser closer(handle);
  SetRowStatus(row, kConverting3);
  return ConvertImages(handle, pageCount, outputFolder, pdf.baseName, formatCode);
}

QString CConvertDlg::ConvertImages(ImgHandle handle, int pageCount, const std::string& outputFolder,
                                   const std::string& baseName, int formatCode) {
  SetEngineOptions(handle, formatCode);
  const std::string imageFolder = m_imageSettings.each == 1 ? outputFolder + baseName + "/" : outputFolder;
  // A path that does not fit is not shortened: nothing is written and the row fails. The
  // image folder is the output folder or longer.
  if (CFileUtil::IsTooLong(imageFolder)) return kFailed;
  CFileUtil::CreatePathFolders(imageFolder);
  if (ImgSetOption(handle, IMG_OPT_OUTPUT_FOLDER, imageFolder.c_str(), 0, nullptr) != IMG_OK) return kFailed;

  m_pages.clear();
  bool rangeParsed = true;
  switch (m_imageSettings.prange) {
    case 0:
      for (int page = 1; page <= pageCount; ++page) m_pages.push_back(page);
      break;
    case 1:
      rangeParsed = AddCustomRangePages(m_imageSettings.range, pageCount, true);
      break;
    case 2:
      for (int page = 2; page <= pageCount; page += 2) m_pages.push_back(page);
      break;
    case 3:
      for (int page = 1; page <= pageCount; page += 2) m_pages.push_back(page);
      break;
    default:
      break;
  }
  if (!rangeParsed) return kFailed;

  if (formatCode == IMG_FMT_TIF && m_imageSettings.multpage == 1) {
    ImgSetOption(handle, IMG_OPT_MULTIPAGE_TIFF, nullptr, 1, nullptr);
    if (ImgSetOption(handle, IMG_OPT_OUTPUT_NAME, baseName.c_str(), 0, nullptr) != IMG_OK) return kFailed;
  }
  // Lets Stop end the page being rendered, not only the wait for the next one.
  ImgSetOption(handle, IMG_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<ImgOptionValue>(&BatchCancelQuery),
               nullptr);

  bool pageFailed = false;
  for (const int page : m_pages) {
    if (m_bStopRequest.load() == 1) return kAborted;
    if (m_engineCallHook) m_engineCallHook();
    const int result = ImgConvertPage(handle, page, nullptr);
    if (result == IMG_ERR_CANCELLED) return kAborted;
    if (result != IMG_OK) pageFailed = true;  // the other pages are still converted
  }
  return pageFailed ? kFailed : kSucceed;
}

QString CConvertDlg::ConvertText(int pageCount, const std::string& pdfPath, const OpenPasswords& opened,
                                 const std::string& outputFolder, const std::string& baseName) {
  const std::string textPath = outputFolder + baseName + ".txt";
  if (CFileUtil::IsTooLong(textPath)) return kFailed;
  // A chosen folder that does not exist yet (the default one on a new account) is made,
  // as the image road makes it; the per-PDF folders are for images only.
  CFileUtil::CreatePathFolders(outputFolder);
  const std::unique_ptr<TxtJob, void (*)(TxtJob*)> job(TxtCreateJob(), &TxtFreeJob);
  if (job == nullptr) return kFailed;
  TxtSetOption(job.get(), TXT_OPT_INPUT_FILE, pdfPath.c_str(), 0, 0);
  TxtSetOption(job.get(), TXT_OPT_OUTPUT_FILE, textPath.c_str(), 0, 0);
  // Only the password that opened the document: a document that opens without one may
  // refuse it as both. An empty password is refused by the job and counts as none.
  if (opened.owner) TxtSetOption(job.get(), TXT_OPT_OWNER_PASSWORD, opened.owner, 0, 0);
  if (opened.user) TxtSetOption(job.get(), TXT_OPT_USER_PASSWORD, opened.user, 0, 0);
  TxtSetOption(job.get(), TXT_OPT_PAGE_RANGE, nullptr, 1, pageCount);
  TxtSetOption(job.get(), TXT_OPT_MODE, nullptr, m_nTxtMode == 1 ? TXT_MODE_RAW : TXT_MODE_LAYOUT, 0);
  TxtSetOption(job.get(), TXT_OPT_PAGE_BREAKS, nullptr, m_nTxtPageBreak, 0);
  // Stop ends a long text job too; an earlier text file then keeps its bytes.
  TxtSetOption(job.get(), TXT_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<intptr_t>(&BatchCancelQuery), 0);
  if (m_engineCallHook) m_engineCallHook();
  switch (TxtRunJob(job.get())) {
    case TXT_EXIT_OK:
      return kSucceed;
    case TXT_EXIT_CANCELLED:
      return kAborted;
    default:
      return kFailed;
  }
}

bool CConvertDlg::AddCustomRangePages(const std::string& range, int pageCount, bool keepDuplicates) {
  engine::CPageRangeParser parser;
  if (!parser.Parse(range.c_str(), pageCount, keepDuplicates)) return false;
  for (int i = parser.GetCount(); i > 0; --i) m_pages.push_back(parser.GetNextPage());
  return true;
}

void CConvertDlg::SetEngineOptions(ImgHandle handle, int formatCode) {
  const ImageSettings& s = m_imageSettings;
  auto set = [handle](int id, int value) { ImgSetOption(handle, id, nullptr, value, nullptr); };
  if (s.resize == 1) {
    set(IMG_OPT_WIDTH, s.width);
    set(IMG_OPT_HEIGHT, s.height);
  }
  if (s.angle > 0) set(IMG_OPT_ROTATION, s.angle);
  set(IMG_OPT_DPI_X, s.xdpi);
  set(IMG_OPT_DPI_Y, s.ydpi);
  set(IMG_OPT_FORMAT, formatCode);
  set(IMG_OPT_JPEG_MODE, JpegModeFor(s.JMod, s.JOpt));
  if (m_stampSettings.fuse == 1) {
    const StampSettings& stamp = m_stampSettings;
    // Measured with the fonts the engine draws with, so the box fits the drawn text; once
    // a batch, since the settings cannot change while it runs.
    if (!m_stampExtent) {
      imagekit::FontSpec font;
      font.face = stamp.fname;
      font.height = stamp.fsize;
      font.weight = stamp.fbold;
      font.italic = static_cast<unsigned char>(stamp.fitalic) != 0;
      font.underline = static_cast<unsigned char>(stamp.funderline) != 0;
      m_stampExtent = imagekit::MeasureText(stamp.text, font);
    }
    ImgSetTextStamp(handle, stamp.text.c_str(), stamp.fname.c_str(), stamp.fsize, stamp.fcolor, stamp.fbold,
                    stamp.fitalic, stamp.funderline, stamp.fpos + 1, stamp.foffx, stamp.foffy,
                    m_stampExtent->width, m_stampExtent->height);
  }
  if (formatCode == IMG_FMT_JPG) set(IMG_OPT_QUALITY, s.JQu);
  if (formatCode == IMG_FMT_TIF) {
    set(IMG_OPT_TIFF_COMPRESSION, TiffCompressionCode(s.compress));
    set(IMG_OPT_QUALITY, s.TJQu);
  }
  const ColourDepth depth = ColourDepthFor(ColourTextFor(s, formatCode));
  if (depth.grey) set(IMG_OPT_GRAYSCALE, 1);
  set(IMG_OPT_COLOR_BITS, depth.bits);
}

}  // namespace app
