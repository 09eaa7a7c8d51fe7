// The batch over real corpus files: statuses, progress, file naming, the format entries,
// passwords on both roads, page lists, stop between pages and inside a page, failures and
// the files earlier runs left, and what the window refuses while the worker runs.
#include "file_list_support.h"

#include "app/settings_file.h"
#include "support/small_filesystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QProgressBar>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace app {
namespace {

using namespace res;
using namespace test;
namespace fs = std::filesystem;

constexpr char kThreePages[] = "pdfjs-sizes.pdf";
constexpr char kOnePage[] = "pdfjs-simpletype3font.pdf";
constexpr char kLong[] = "deb-R-intro.pdf";                          // 113 pages
constexpr char kEncrypted[] = "qpdf-enc-R2-V1-U_view-O_master.pdf";  // user password "view"

std::string Head(const std::string& path, std::size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string head(bytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(bytes));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// Names of the files in `folder` (none when it does not exist) and of any hidden entry,
// such as a staged file's folder left behind, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() || name.front() == '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every status each row showed, and every progress position, in order.
class BatchRecorder {
 public:
  explicit BatchRecorder(CConvertDlg& dlg) {
    QObject::connect(FileList(dlg), &QTreeWidget::itemChanged,
                     [this, &dlg](QTreeWidgetItem* item, int column) {
                       if (column == 3)
                         statuses[FileList(dlg)->indexOfTopLevelItem(item)].push_back(item->text(3));
                     });
    QObject::connect(dlg.GetDlgItem<QProgressBar>(IDC_PROGRESS), &QProgressBar::valueChanged,
                     [this](int value) { progress.push_back(value); });
  }
  std::map<int, std::vector<QString>> statuses;
  std::vector<int> progress;
};

class BatchTest : public MainWindowTest {
 protected:
  void Set(const char* key, const std::string& value) {
    ASSERT_TRUE(WriteSettingText(config.WritableProfilePath(), settings::kSet, key, value));
  }
  // Output to `folder` (mode 1) or beside each PDF (empty).
  void OutputTo(const std::string& folder) {
    Set(settings::kMode, folder.empty() ? "0" : "1");
    if (!folder.empty()) Set(settings::kOutput, folder);
  }
  std::string Out() const { return scratch.path() + "/out/"; }
  // Picks a format entry, adding it first when the list does not have it.
  static void ChooseFormat(CConvertDlg& dlg, const QString& entry) {
    auto* formats = dlg.GetDlgItem<QComboBox>(IDC_FORMAT);
    if (formats->findText(entry) < 0) formats->addItem(entry);
    formats->setCurrentIndex(formats->findText(entry));
    emit formats->activated(formats->currentIndex());
  }
};

TEST_F(BatchTest, ThreeRowsShowTheirStatusesAndProgressAndWriteBesideEachPdf) {
  OutputTo("");
  CConvertDlg dlg;
  dlg.Create();
  for (const auto& [corpus, name] :
       {std::pair{kThreePages, "a.pdf"}, {kOnePage, "b.pdf"}, {kOnePage, "c.pdf"}})
    dlg.AddPdfFile(Copy(corpus, name));
  BatchRecorder recorder(dlg);
  Click(dlg, IDC_START);
  EXPECT_TRUE(dlg.IsConverting());
  EXPECT_EQ(dlg.GetDlgItemText(IDC_START), "Stop Converting");
  EXPECT_TRUE(dlg.GetDlgItem(IDC_PROGRESS)->isVisibleTo(&dlg));
  for (int id : {IDC_ADD_FILES, IDC_ADD_FOLDER, IDC_REMOVE, IDC_SETTINGS, IDC_FORMAT, IDC_OUTPUT_MODE})
    EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
  EXPECT_TRUE(dlg.GetDlgItem(IDC_START)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(IDC_INFO)->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return !dlg.IsConverting(); }));

  EXPECT_EQ(recorder.progress, (std::vector<int>{33, 66, 100}));
  const std::vector<QString> road = {"Converting.", "Converting..", "Converting...", "Succeed"};
  for (int row = 0; row < 3; ++row) EXPECT_EQ(recorder.statuses[row], road) << row;
  EXPECT_EQ(FilesIn(Docs() + "/a"), (std::vector<std::string>{"a_001.jpg", "a_002.jpg", "a_003.jpg"}));
  EXPECT_EQ(FilesIn(Docs() + "/b"), std::vector<std::string>{"b_001.jpg"});
  EXPECT_EQ(Head(Docs() + "/a/a_002.jpg", 3), "\xFF\xD8\xFF");

  // Idle again: the button, the controls, the first row.
  EXPECT_EQ(dlg.GetDlgItemText(IDC_START), "Start Converting");
  EXPECT_FALSE(dlg.GetDlgItem(IDC_PROGRESS)->isVisibleTo(&dlg));
  for (int id : {IDC_ADD_FILES, IDC_ADD_FOLDER, IDC_REMOVE, IDC_SETTINGS, IDC_FORMAT, IDC_OUTPUT_MODE})
    EXPECT_TRUE(dlg.GetDlgItem(id)->isEnabled()) << id;
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{0});
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SELECTED), "Selected: 1");
}

TEST_F(BatchTest, FormatEntriesWriteTheirFilesInTheChosenFolder) {
  OutputTo(Out());
  Set(settings::kEach, "0");
  const struct {
    int entry;
    std::string file;
    std::string magic;
  } cases[] = {
      {0, "a_001.jpg", "\xFF\xD8\xFF"},
      {1, "a_001.jp2", std::string("\x00\x00\x00\x0CjP", 6)},
      {2, "a_001.jpc", "\xFF\x4F\xFF\x51"},
      {3, "a.txt", "ababa"},  // the text road: all pages into one text file
  };
  for (const auto& c : cases) {
    fs::remove_all(Out());
    fs::create_directories(Out());
    CConvertDlg dlg;
    dlg.Create();
    dlg.AddPdfFile(Copy(kOnePage, "a.pdf"));
    ChooseFormat(dlg, dlg.GetDlgItem<QComboBox>(IDC_FORMAT)->itemText(c.entry));
    ASSERT_TRUE(RunBatch(dlg));
    EXPECT_EQ(RowText(dlg, 0, 3), "Succeed") << c.file;
    EXPECT_EQ(FilesIn(Out()), std::vector<std::string>{c.file});
    EXPECT_EQ(Head(Out() + c.file, c.magic.size()), c.magic) << c.file;
  }
}

TEST_F(BatchTest, PerPdfFoldersInTheChosenFolderAndNoneForText) {
  OutputTo(Out());
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kOnePage, "report.pdf"));
  Click(dlg, IDC_START);
  // With a chosen folder, Browse waits for the batch; Explore stays.
  EXPECT_FALSE(dlg.GetDlgItem(IDC_BROWSE)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(IDC_EXPLORE)->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return !dlg.IsConverting(); }));
  EXPECT_TRUE(dlg.GetDlgItem(IDC_BROWSE)->isEnabled());
  EXPECT_EQ(FilesIn(Out() + "report"), std::vector<std::string>{"report_001.jpg"}) << "created when missing";

  fs::remove_all(Out());
  ChooseFormat(dlg, "Text Files(*.txt)");
  ASSERT_TRUE(RunBatch(dlg));
  EXPECT_EQ(RowText(dlg, 0, 3), "Succeed") << "the chosen folder is made when missing";
  EXPECT_EQ(FilesIn(Out()), std::vector<std::string>{"report.txt"});
  EXPECT_FALSE(fs::exists(Out() + "report")) << "no per-PDF folder for text";
}

TEST_F(BatchTest, TextRoadUsesTheRowsPasswordAndProtectedRowsSaySo) {
  OutputTo("");
  ASSERT_TRUE(WriteRememberedPassword(config.WritableProfilePath(), "view"));
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kEncrypted, "open.pdf"));  // opened by the remembered password
  dlg.AddPdfFile(Copy(kOnePage, "plain.pdf"));
  ASSERT_EQ(dlg.Files()[0].password, "view");
  ChooseFormat(dlg, "Text Files(*.txt)");
  ASSERT_TRUE(RunBatch(dlg));
  EXPECT_EQ(RowText(dlg, 0, 3), "Succeed");
  EXPECT_EQ(RowText(dlg, 1, 3), "Succeed");
  EXPECT_GT(fs::file_size(Docs() + "/open.txt"), 100u);
  EXPECT_TRUE(fs::exists(Docs() + "/plain.txt"));

  // A row whose password is refused reads "Protected" on both roads, and the next row
  // is converted.
  CConvertDlg other;
  other.Create();
  other.AddPdfFile(Docs() + "/open.pdf");
  other.AddPdfFile(Docs() + "/plain.pdf");
  ASSERT_TRUE(WriteRememberedPassword(config.WritableProfilePath(), ""));
  fs::remove(Docs() + "/plain.txt");
  // The row keeps "view"; the document changes under it to one with another password.
  fs::copy_file(fenwolde::test::CorpusPath("qpdf-c-r5-in.pdf"), Docs() + "/open.pdf",
                fs::copy_options::overwrite_existing);
  for (const char* entry : {"Text Files(*.txt)", "JPEG Files(*.jpg)"}) {
    ChooseFormat(other, entry);
    ASSERT_TRUE(RunBatch(other));
    EXPECT_EQ(RowText(other, 0, 3), "Protected") << entry;
    EXPECT_EQ(RowText(other, 1, 3), "Succeed") << entry;
  }
}

// With a password remembered, every row carries it. Documents that open without one, or
// with it as user password, open on the text road as on the image road; a document that
// refuses it reads "Protected" on both.
TEST_F(BatchTest, TextRoadOpensWhatTheImageRoadOpens) {
  OutputTo("");
  ASSERT_TRUE(WriteRememberedPassword(config.WritableProfilePath(), "user"));
  const std::vector<std::string> opening = {
      "encrypted.pdf",            // user password "user"
      "owner-only-rc4.pdf",       // owner password only
      "owner-only-aes.pdf",       // owner password only
      "empty-passwords-aes.pdf",  // both passwords empty
      "garbage-before-header.pdf",
  };
  fs::create_directories(Docs());
  CConvertDlg dlg;
  dlg.Create();
  for (const std::string& name : opening) {
    const std::string fixture = fenwolde::test::FixturePath(name);
    FENWOLDE_REQUIRE_FILE(fixture);
    fs::copy_file(fixture, Docs() + "/" + name);
    dlg.AddPdfFile(Docs() + "/" + name);
  }
  // Listed while "user" opens it; then it becomes a document with other passwords.
  fs::copy_file(fenwolde::test::FixturePath("encrypted.pdf"), Docs() + "/refused.pdf");
  dlg.AddPdfFile(Docs() + "/refused.pdf");
  fs::copy_file(fenwolde::test::FixturePath("latin1-rc4-r3.pdf"), Docs() + "/refused.pdf",
                fs::copy_options::overwrite_existing);
  ASSERT_EQ(RowCount(dlg), 6);
  for (const PdfFileItem& file : dlg.Files()) EXPECT_EQ(file.password, "user") << file.path;

  for (const char* entry : {"Text Files(*.txt)", "JPEG Files(*.jpg)"}) {
    ChooseFormat(dlg, entry);
    ASSERT_TRUE(RunBatch(dlg));
    for (int row = 0; row < 5; ++row)
      EXPECT_EQ(RowText(dlg, row, 3), "Succeed") << entry << " " << opening[row];
    EXPECT_EQ(RowText(dlg, 5, 3), "Protected") << entry;
  }
  for (const std::string& name : opening) {
    const std::string text = Docs() + "/" + fs::path(name).stem().string() + ".txt";
    EXPECT_TRUE(fs::exists(text) && fs::file_size(text) > 0) << text;
  }
  EXPECT_FALSE(fs::exists(Docs() + "/refused.txt"));
}

TEST_F(BatchTest, MergedTiffThroughTheEngineKeepsDuplicatePages) {
  OutputTo("");
  Set(settings::kMultpage, "1");
  Set(settings::kPrange, "1");
  Set(settings::kRange, "1,1,2");
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kThreePages, "a.pdf"));
  ChooseFormat(dlg, "TIFF Files(*.tif)");
  ASSERT_TRUE(RunBatch(dlg));
  EXPECT_EQ(RowText(dlg, 0, 3), "Succeed");
  ASSERT_EQ(FilesIn(Docs() + "/a"), std::vector<std::string>{"a.tif"});
  int status = 0;
  const std::string pages = fenwolde::test::RunCommand(
      "tiffinfo '" + Docs() + "/a/a.tif' 2>/dev/null | grep -c 'Image Width'", &status);
  EXPECT_EQ(std::stoi(pages), 3) << "page 1 twice, then page 2";
}

TEST_F(BatchTest, PageListsByTheirRules) {
  OutputTo("");
  const struct {
    const char* prange;
    const char* range;
    const char* corpus;
    const char* status;
    std::vector<std::string> files;
  } cases[] = {
      {"2", "", kOnePage, "Succeed", {}},  // even pages of a one-page document: nothing to do
      {"3", "", kThreePages, "Succeed", {"a_001.jpg", "a_003.jpg"}},
      {"2", "", kThreePages, "Succeed", {"a_002.jpg"}},
      {"1", "3,9-", kThreePages, "Succeed", {"a_003.jpg"}},
      {"1", "two", kThreePages, "Failed", {}},  // a range that does not parse
      {"7", "", kThreePages, "Succeed", {}},
  };
  for (const auto& c : cases) {
    fs::remove_all(Docs());
    Set(settings::kPrange, c.prange);
    Set(settings::kRange, c.range);
    CConvertDlg dlg;
    dlg.Create();
    dlg.AddPdfFile(Copy(c.corpus, "a.pdf"));
    ASSERT_TRUE(RunBatch(dlg));
    EXPECT_EQ(RowText(dlg, 0, 3), c.status) << c.prange << " " << c.range;
    EXPECT_EQ(FilesIn(Docs() + "/a"), c.files) << c.prange << " " << c.range;
  }
}

TEST_F(BatchTest, DamagedFileUnwritableFolderAndTooLongPathsFail) {
  std::ofstream(scratch.path() + "/plain-file") << "a file, not a folder";
  const struct {
    std::string output;  // empty: beside the PDF
    bool damage;
  } cases[] = {
      {"", true},
      {scratch.path() + "/plain-file/out/", false},                 // cannot be created
      {scratch.path() + "/" + std::string(240, 'o') + "/", false},  // with "a/" beyond 255 characters
  };
  for (const auto& c : cases) {
    OutputTo(c.output);
    CConvertDlg dlg;
    dlg.Create();
    const std::string pdf = Copy(kOnePage, "a.pdf");
    dlg.AddPdfFile(pdf);
    dlg.AddPdfFile(Copy(kOnePage, "b.pdf"));
    if (c.damage) std::ofstream(pdf, std::ios::trunc) << "%PDF-1.4\nnothing else";
    ASSERT_TRUE(RunBatch(dlg));
    EXPECT_EQ(RowText(dlg, 0, 3), "Failed") << c.output;
    EXPECT_EQ(RowText(dlg, 1, 3), c.damage ? "Succeed" : "Failed") << c.output;
  }
}

// The sheet's largest output size makes a 24-bit page beyond the imaging kit's limit: the page
// fails and the row says so, and nothing is written in the page's stead.
TEST_F(BatchTest, OutputSizeBeyondTheImageLimitFailsTheRow) {
  OutputTo("");
  Set(settings::kResize, "1");
  Set(settings::kWidth, "9999");
  Set(settings::kHeight, "9999");
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kOnePage, "a.pdf"));
  ASSERT_TRUE(RunBatch(dlg));
  EXPECT_EQ(RowText(dlg, 0, 3), "Failed");
  EXPECT_EQ(FilesIn(Docs() + "/a"), std::vector<std::string>{});
}

TEST_F(BatchTest, FolderNamesCountCharactersNotBytes) {
  // Two folders of 80 Chinese characters: 160 characters, 480 bytes of UTF-8 (a single
  // folder name may hold at most 255 bytes).
  std::string half;
  for (int i = 0; i < 80; ++i) half += "\xE4\xB8\xAD";
  const std::string name = half + "/" + half;
  OutputTo(Out() + name + "/");
  Set(settings::kEach, "0");
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kOnePage, "a.pdf"));
  ASSERT_TRUE(RunBatch(dlg));
  EXPECT_EQ(RowText(dlg, 0, 3), "Succeed");
  EXPECT_EQ(FilesIn(Out() + name), std::vector<std::string>{"a_001.jpg"});
}

TEST_F(BatchTest, StopBetweenPagesAbortsTheRowAndLeavesLaterRows) {
  OutputTo("");
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kLong, "long.pdf"));
  dlg.AddPdfFile(Copy(kOnePage, "next.pdf"));
  Click(dlg, IDC_START);
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(Docs() + "/long").size() >= 2; }));
  const auto stop = [&] {
    Click(dlg, IDC_START);
    EXPECT_TRUE(dlg.IsConverting()) << "Stop only asks";
  };
  ASSERT_TRUE(StopAndWaitUntil(stop, [&] { return !dlg.IsWorkerRunning(); }));
  EXPECT_EQ(RowText(dlg, 0, 3), "Aborted");
  EXPECT_EQ(RowText(dlg, 1, 3), "Ready");
  EXPECT_LT(FilesIn(Docs() + "/long").size(), 113u);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_START), "Start Converting");

  // A new Start runs the whole list again.
  Set(settings::kPrange, "1");
  Set(settings::kRange, "1");
  ASSERT_TRUE(RunBatch(dlg));
  EXPECT_EQ(RowText(dlg, 0, 3), "Succeed");
  EXPECT_EQ(RowText(dlg, 1, 3), "Succeed");
}

// A new batch shows nothing of an earlier one: at Start every row reads as when it was
// added ("Ready", or "Protected" while its password is missing) until the batch reaches
// it, so rows a Stop leaves out never read "Succeed" for files this batch did not write.
TEST_F(BatchTest, ANewBatchShowsNoStatusOfAnEarlierOne) {
  OutputTo("");
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kOnePage, "a.pdf"));
  dlg.AddPdfFile(Copy(kOnePage, "b.pdf"));
  {
    const auto cancel = AnswerPasswordDialog(nullptr);
    dlg.AddPdfFile(Copy(kEncrypted, "locked.pdf"));
  }
  ASSERT_EQ(RowText(dlg, 2, 3), "Protected");
  // The document loses its password after it was added: the first batch converts it.
  Copy(kOnePage, "locked.pdf");
  ASSERT_TRUE(RunBatch(dlg));
  for (int row = 0; row < 3; ++row) ASSERT_EQ(RowText(dlg, row, 3), "Succeed") << row;
  fs::remove_all(Docs() + "/b");
  fs::remove_all(Docs() + "/locked");

  // The second batch is held on its first row and stopped there.
  EngineCallHold hold(dlg);
  BatchRecorder recorder(dlg);
  Click(dlg, IDC_START);
  ASSERT_TRUE(WaitUntil([&] { return hold.Held(); }));
  EXPECT_EQ(RowText(dlg, 1, 3), "Ready");
  EXPECT_EQ(RowText(dlg, 2, 3), "Protected");
  const auto stop = [&] {
    Click(dlg, IDC_START);
    hold.Release();
  };
  ASSERT_TRUE(StopAndWaitUntil(stop, [&] { return !dlg.IsWorkerRunning(); }));

  EXPECT_EQ(RowText(dlg, 0, 3), "Aborted");
  EXPECT_EQ(recorder.statuses[1], std::vector<QString>{"Ready"});
  EXPECT_EQ(recorder.statuses[2], std::vector<QString>{"Protected"});
  EXPECT_EQ(FilesIn(Docs() + "/b"), std::vector<std::string>{});
  EXPECT_EQ(FilesIn(Docs() + "/locked"), std::vector<std::string>{});
}

// Stop while a page draws for minutes: on both roads the page ends within a second of the
// worker's processor time and within the ceiling on the wall time (a loaded machine's wait
// for the processor stays far below it), the row reads "Aborted", nothing of the page is
// left, the text file of an earlier run keeps its bytes, and the rows after it are
// untouched.
TEST_F(BatchTest, StopEndsALongPageWithinASecondAndLeavesNoFile) {
  const std::string slowPage = fenwolde::test::FixturePath("slow-page.pdf");
  FENWOLDE_REQUIRE_FILE(slowPage);
  OutputTo("");
  fs::create_directories(Docs());
  fs::copy_file(slowPage, Docs() + "/slow.pdf");
  // The text file of an earlier run.
  std::ofstream(Docs() + "/slow.txt", std::ios::binary) << "earlier text\n";
  for (const char* entry : {"JPEG Files(*.jpg)", "Text Files(*.txt)"}) {
    ThreadWork worker;
    CConvertDlg dlg;
    dlg.Create();
    dlg.AddPdfFile(Docs() + "/slow.pdf");
    dlg.AddPdfFile(Copy(kOnePage, "next.pdf"));
    ASSERT_EQ(RowCount(dlg), 2);
    ChooseFormat(dlg, entry);
    dlg.SetEngineCallHookForTest([&worker] { worker.Mark(); });
    Click(dlg, IDC_START);
    // Well inside the page: its engine call has drawn for a fifth of a second.
    ASSERT_TRUE(worker.WaitUntilWorked(200)) << entry;
    // The window may let go of the page before it ends; the worker still ends it.
    const fenwolde::test::WorkAfterStop stopped =
        worker.StopAndWaitForEnd([&] { Click(dlg, IDC_START); }, [&] { return !dlg.IsWorkerRunning(); });
    ASSERT_EQ(stopped.failure, "") << entry;
    // As read between turns of the event loop: the worker's moments after the last read
    // are not counted.
    EXPECT_LT(stopped.work, std::chrono::seconds(1)) << entry;
    EXPECT_EQ(RowText(dlg, 0, 3), "Aborted") << entry;
    EXPECT_EQ(FilesIn(Docs() + "/slow"), std::vector<std::string>{}) << entry << ": no page file";
    EXPECT_EQ(fenwolde::test::ReadFileBytes(Docs() + "/slow.txt"), "earlier text\n") << entry;
    EXPECT_EQ(FilesIn(Docs()), (std::vector<std::string>{"next.pdf", "slow.pdf", "slow.txt"}))
        << entry << ": no temporary file";
    EXPECT_EQ(RowText(dlg, 1, 3), "Ready") << entry;
  }
}

// A text re-conversion that fails on a full disk: the row reads "Failed", and the text
// file of the earlier run keeps its bytes.
TEST_F(BatchTest, TextReRunOnAFullDiskKeepsTheEarlierFile) {
  OutputTo("");
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kLong, "long.pdf"));
  ChooseFormat(dlg, "Text Files(*.txt)");
  ASSERT_TRUE(RunBatch(dlg));
  ASSERT_EQ(RowText(dlg, 0, 3), "Succeed");
  const std::string earlier = fenwolde::test::ReadFileBytes(Docs() + "/long.txt");
  ASSERT_GT(earlier.size(), 4096u);
  {
    fenwolde::test::FileSizeLimit fullDisk(earlier.size() / 2);
    ASSERT_TRUE(RunBatch(dlg));
  }
  EXPECT_EQ(RowText(dlg, 0, 3), "Failed");
  EXPECT_EQ(fenwolde::test::ReadFileBytes(Docs() + "/long.txt"), earlier);
  EXPECT_EQ(FilesIn(Docs()), (std::vector<std::string>{"long.pdf", "long.txt"})) << "no temporary file";
}

// Pages on which one of poppler's drawing steps never asks its own abort check: Stop still
// ends them on both roads within a second of the worker's processor time, the row reads
// "Aborted" and nothing of the page is left. The stop is pressed while the worker waits at
// its engine call, so the page runs with it from its start. Without the engines' own
// checks these pages run for half a minute and more.
TEST_F(BatchTest, StopEndsPagesWhosePopplerStepNeverChecks) {
  OutputTo("");
  fs::create_directories(Docs());
  for (const char* fixture :
       {"garbage-content.pdf", "tiny-step-tiling.pdf", "huge-image.pdf", "dense-dash.pdf"}) {
    const std::string source = fenwolde::test::FixturePath(fixture);
    FENWOLDE_REQUIRE_FILE(source);
    fs::copy_file(source, Docs() + "/hostile.pdf", fs::copy_options::overwrite_existing);
    for (const char* entry : {"JPEG Files(*.jpg)", "Text Files(*.txt)"}) {
      SCOPED_TRACE(std::string(fixture) + " " + entry);
      ThreadWork worker;
      CConvertDlg dlg;
      dlg.Create();
      dlg.AddPdfFile(Docs() + "/hostile.pdf");
      ChooseFormat(dlg, entry);
      EngineCallHold hold(dlg, &worker);
      Click(dlg, IDC_START);
      ASSERT_TRUE(WaitUntil([&] { return hold.Held(); }));
      const auto stop = [&] {
        Click(dlg, IDC_START);
        hold.Release();
      };
      const fenwolde::test::WorkAfterStop stopped =
          worker.StopAndWaitForEnd(stop, [&] { return !dlg.IsWorkerRunning(); });
      ASSERT_EQ(stopped.failure, "");
      EXPECT_LT(stopped.work, std::chrono::seconds(1));
      EXPECT_EQ(RowText(dlg, 0, 3), "Aborted");
      EXPECT_EQ(FilesIn(Docs()), std::vector<std::string>{"hostile.pdf"});
    }
  }
}

// Whether `call` opened a dialog or a menu; any it opened is closed.
bool OpensAWindow(const std::function<void()>& call) {
  bool opened = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&opened] {
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activePopupWidget()})
      if (window != nullptr) {
        opened = true;
        window->close();
      }
  });
  watch.start(10);
  call();
  return opened;
}

// The keyboard alone through a batch: Space on Start starts it with the focus on the list,
// Tab reaches Stop, and the rows the batch selects then leave the focus there; Shift+Tab
// and Tab leave Stop and come back while the list ignores every other key; Enter and
// Escape do nothing; Space on Stop stops the batch in its long row.
TEST_F(BatchTest, KeyboardAloneStartsAndStopsABatch) {
  OutputTo("");
  CConvertDlg dlg;
  dlg.Create();
  for (const char* name : {"a.pdf", "b.pdf"}) dlg.AddPdfFile(Copy(kOnePage, name));
  dlg.AddPdfFile(Copy(kLong, "long.pdf"));
  dlg.AddPdfFile(Copy(kOnePage, "after.pdf"));
  ASSERT_TRUE(ShowActive(dlg));
  QWidget* start = dlg.GetDlgItem(IDC_START);
  QTreeWidget* list = FileList(dlg);
  auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
  };
  ASSERT_TRUE(list->hasFocus()) << "the list has the focus after adding";
  press(Qt::Key_Tab);
  ASSERT_TRUE(start->hasFocus());
  press(Qt::Key_Space);
  ASSERT_TRUE(dlg.IsConverting());
  ASSERT_TRUE(WaitUntil([&] { return RowText(dlg, 0, 3) != "Ready"; }));
  EXPECT_TRUE(list->hasFocus()) << "the batch starts with the focus on the list";
  press(Qt::Key_Tab);
  ASSERT_TRUE(start->hasFocus()) << "Tab moves on while converting";
  ASSERT_TRUE(WaitUntil([&] { return RowText(dlg, 2, 3) == "Converting..."; }));
  EXPECT_TRUE(start->hasFocus()) << "the rows the batch selects leave the focus on Stop";

  press(Qt::Key_Backtab);
  EXPECT_TRUE(list->hasFocus()) << "Shift+Tab moves back while converting";
  for (int key : {Qt::Key_Up, Qt::Key_Home, Qt::Key_Delete, Qt::Key_Space}) press(key);
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(RowCount(dlg), 4);
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{2}) << "the list ignores other keys";
  press(Qt::Key_Tab);
  ASSERT_TRUE(start->hasFocus());
  press(Qt::Key_Return);
  press(Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.IsConverting()) << "Enter and Escape neither stop nor close";

  ASSERT_TRUE(StopAndWaitUntil([&] { press(Qt::Key_Space); }, [&] { return !dlg.IsWorkerRunning(); }));
  EXPECT_EQ(RowText(dlg, 0, 3), "Succeed");
  EXPECT_EQ(RowText(dlg, 1, 3), "Succeed");
  EXPECT_EQ(RowText(dlg, 2, 3), "Aborted");
  EXPECT_EQ(RowText(dlg, 3, 3), "Ready");
  EXPECT_LT(FilesIn(Docs() + "/long").size(), 113u);
}

// A page that does not give way to Stop (one drawing step of poppler's can take minutes):
// the window lets go of it, marks the row "Aborted" and allows closing, but until the
// worker is done (it still uses an engine, reads the settings and may hold its row's
// record) everything that would add, remove, probe or change what it reads stays off,
// and the status bar says the stopped page is still ending. The page then ends on its
// own, writes nothing, its late statuses are dropped, and the window is idle as after
// any batch.
TEST_F(BatchTest, StopLetsGoOfAPageThatDoesNotGiveWay) {
  OutputTo(Out());  // so that Browse is one of the controls
  // Off while the let-go page ends, on again once the worker is done.
  const int batchControls[] = {IDC_ADD_FILES, IDC_ADD_FOLDER,  IDC_REMOVE, IDC_SETTINGS,
                               IDC_FORMAT,    IDC_OUTPUT_MODE, IDC_BROWSE, IDC_START};
  for (const char* entry : {"JPEG Files(*.jpg)", "Text Files(*.txt)"}) {
    SCOPED_TRACE(entry);
    CConvertDlg dlg;
    dlg.Create();
    dlg.show();
    dlg.AddPdfFile(Copy(kOnePage, "held.pdf"));
    dlg.AddPdfFile(Copy(kOnePage, "next.pdf"));
    const std::string extra = Copy(kOnePage, "extra.pdf");
    ChooseFormat(dlg, entry);
    EngineCallHold hold(dlg);
    Click(dlg, IDC_START);
    ASSERT_TRUE(WaitUntil([&] { return hold.Held(); }));
    ASSERT_TRUE(StopAndWaitUntil([&] { Click(dlg, IDC_START); }, [&] { return !dlg.IsConverting(); }));
    EXPECT_TRUE(dlg.IsWorkerRunning());
    EXPECT_EQ(RowText(dlg, 0, 3), "Aborted");
    EXPECT_EQ(RowText(dlg, 1, 3), "Ready");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_START), "Start Converting");
    for (int id : batchControls) EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
    for (int id : {IDC_INFO, IDC_EXPLORE}) EXPECT_TRUE(dlg.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg.GetDlgItem(IDC_PROGRESS)->isVisible());
    EXPECT_TRUE(dlg.GetDlgItem(IDC_STOP_STATUS)->isVisible());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_STOP_STATUS), "Ending the stopped page...");

    // Neither the list's commands nor the handlers behind the disabled controls change
    // the list, probe a file or open a dialog.
    QTreeWidget* list = FileList(dlg);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->topLevelItem(1)).center());
    EXPECT_TRUE(ContextMenu(dlg).empty()) << "no context menu";
    Drop(dlg, {extra});
    const std::pair<const char*, std::function<void()>> handlers[] = {
        {"add files", [&] { dlg.OnAddFiles(); }},     {"add folder", [&] { dlg.OnAddFolder(); }},
        {"add file", [&] { dlg.AddPdfFile(extra); }}, {"folder's files", [&] { dlg.AddFolderFiles(Docs()); }},
        {"remove", [&] { dlg.OnRemove(); }},          {"clear all", [&] { dlg.OnMenuClearAll(); }},
        {"settings", [&] { dlg.OnSettings(); }},      {"start", [&] { dlg.OnStartStop(); }},
    };
    for (const auto& [name, handler] : handlers) EXPECT_FALSE(OpensAWindow(handler)) << name;
    QCoreApplication::processEvents();
    EXPECT_EQ(RowCount(dlg), 2);
    EXPECT_EQ(dlg.Files().size(), 2u);
    EXPECT_EQ(SelectedRows(dlg), std::vector<int>{0});
    EXPECT_FALSE(dlg.IsConverting()) << "no second worker beside the first";
    for (int id : batchControls) EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(dlg.close()) << "closing is not refused";
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.IsWorkerRunning()) << "closing does not wait for the page";

    dlg.show();
    // The page, stopped before it began, ends at once.
    ASSERT_TRUE(StopAndWaitUntil([&] { hold.Release(); }, [&] { return !dlg.IsWorkerRunning(); }));
    for (int id : batchControls) EXPECT_TRUE(dlg.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg.GetDlgItem(IDC_STOP_STATUS)->isVisible());
    EXPECT_FALSE(dlg.GetDlgItem(IDC_PROGRESS)->isVisible());
    EXPECT_EQ(RowText(dlg, 0, 3), "Aborted");
    EXPECT_EQ(RowText(dlg, 1, 3), "Ready");
    EXPECT_EQ(SelectedRows(dlg), std::vector<int>{0});
    EXPECT_TRUE(FilesIn(Out()).empty() && FilesIn(Out() + "held").empty()) << "the page wrote nothing";

    // The list and Start work again.
    dlg.SetEngineCallHookForTest(nullptr);
    Drop(dlg, {extra});
    EXPECT_EQ(RowCount(dlg), 3);
    ASSERT_TRUE(RunBatch(dlg));
    EXPECT_EQ(RowText(dlg, 2, 3), "Succeed");
    fs::remove_all(Docs());
    fs::remove_all(Out());
  }
}

// Stop on a text re-run whose page runs on (a form of operands without an operator, which
// poppler reads to its end for about two seconds without asking the abort check): the
// window lets go of the page while it still runs, with the row reading "Aborted"; when the
// page ends as if never stopped, the text file of the earlier run keeps its bytes, also
// after the window has closed, and no temporary file is left.
TEST_F(BatchTest, TextReRunStoppedOnAPageThatRunsOnKeepsTheEarlierFile) {
  const std::string nestedForms = fenwolde::test::FixturePath("nested-forms.pdf");
  FENWOLDE_REQUIRE_FILE(nestedForms);
  OutputTo("");
  fs::create_directories(Docs());
  fs::copy_file(nestedForms, Docs() + "/nested.pdf");
  std::ofstream(Docs() + "/nested.txt", std::ios::binary) << "earlier text\n";
  ThreadWork worker;
  CConvertDlg dlg;
  dlg.Create();
  dlg.show();
  dlg.AddPdfFile(Docs() + "/nested.pdf");
  ChooseFormat(dlg, "Text Files(*.txt)");
  dlg.SetEngineCallHookForTest([&worker] { worker.Mark(); });
  Click(dlg, IDC_START);
  // Inside the form that runs on: opening the document and reaching the form take a few
  // milliseconds of the job's processor time, the form about two seconds.
  ASSERT_TRUE(worker.WaitUntilWorked(300));
  ASSERT_TRUE(StopAndWaitUntil([&] { Click(dlg, IDC_START); }, [&] { return !dlg.IsConverting(); }));
  EXPECT_EQ(RowText(dlg, 0, 3), "Aborted");
  EXPECT_TRUE(dlg.IsWorkerRunning()) << "the page gave way";
  EXPECT_TRUE(dlg.GetDlgItem(IDC_STOP_STATUS)->isVisible()) << "the window did not let go of the page";
  EXPECT_TRUE(dlg.close());

  ASSERT_TRUE(WaitUntil([&] { return !dlg.IsWorkerRunning(); }));
  EXPECT_EQ(RowText(dlg, 0, 3), "Aborted");
  EXPECT_EQ(fenwolde::test::ReadFileBytes(Docs() + "/nested.txt"), "earlier text\n");
  EXPECT_EQ(FilesIn(Docs()), (std::vector<std::string>{"nested.pdf", "nested.txt"})) << "no temporary file";
}

// A Stop that lands as the batch ends (here while the worker waits for its last row's
// status to show) does not end the next batch: Start clears it.
TEST_F(BatchTest, StopAtTheEndOfABatchDoesNotReachTheNextOne) {
  OutputTo("");
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kOnePage, "a.pdf"));
  std::optional<std::chrono::steady_clock::time_point> clickedAt;
  const QMetaObject::Connection stopAtEnd =
      QObject::connect(FileList(dlg), &QTreeWidget::itemChanged, [&](QTreeWidgetItem* item, int column) {
        if (column == 3 && item->text(3) == "Succeed" && !clickedAt) {
          clickedAt = std::chrono::steady_clock::now();
          Click(dlg, IDC_START);
        }
      });
  Click(dlg, IDC_START);
  ASSERT_TRUE(WaitUntil([&] { return clickedAt || !dlg.IsWorkerRunning(); }));
  ASSERT_TRUE(clickedAt) << "the row never read \"Succeed\"";
  ASSERT_TRUE(WaitUntilEndedSince(*clickedAt, [&] { return !dlg.IsWorkerRunning(); }));
  QObject::disconnect(stopAtEnd);
  EXPECT_FALSE(dlg.IsConverting());
  EXPECT_TRUE(dlg.GetDlgItem(IDC_START)->isEnabled());

  ASSERT_TRUE(fs::remove(Docs() + "/a/a_001.jpg"));
  ASSERT_TRUE(RunBatch(dlg));
  EXPECT_EQ(RowText(dlg, 0, 3), "Succeed");
  EXPECT_TRUE(fs::exists(Docs() + "/a/a_001.jpg"));
}

// The image settings reach the engine: each row of the table changes one setting from
// the defaults and looks at the page it gives (page 1 of pdfjs-sizes.pdf is 612 x 792).
TEST_F(BatchTest, ImageSettingsReachTheEngine) {
  OutputTo("");
  const struct {
    std::vector<std::pair<const char*, const char*>> set;
    QSize size;
    bool grey;
  } cases[] = {
      {{}, {612, 792}, false},
      {{{"xdpi", "144"}, {"ydpi", "144"}}, {1224, 1584}, false},
      {{{"resize", "1"}, {"width", "100"}, {"height", "50"}}, {100, 50}, false},
      {{{"resize", "0"}, {"width", "100"}, {"height", "50"}}, {612, 792}, false},
      {{{"angle", "90"}}, {792, 612}, false},
      {{{"jpgc", "256 Grays"}}, {612, 792}, true},
  };
  for (const auto& c : cases) {
    fs::remove_all(config.WritableProfilePath());
    for (const auto& [key, value] : c.set) Set(key, value);
    OutputTo("");
    Set(settings::kPrange, "1");
    Set(settings::kRange, "1");
    fs::remove_all(Docs());
    CConvertDlg dlg;
    dlg.Create();
    dlg.AddPdfFile(Copy(kThreePages, "a.pdf"));
    ASSERT_TRUE(RunBatch(dlg));
    const QImage page(QString::fromStdString(Docs() + "/a/a_001.jpg"));
    const std::string label = c.set.empty() ? "defaults" : c.set.front().first;
    ASSERT_FALSE(page.isNull()) << label;
    EXPECT_EQ(page.size(), c.size) << label;
    EXPECT_EQ(page.format() == QImage::Format_Grayscale8, c.grey) << label;
  }
}

TEST_F(BatchTest, WatermarkBoxIsMeasuredSoTheTextStaysOnThePage) {
  OutputTo("");
  const struct {
    const char* key;
    const char* value;
  } stamp[] = {{"fuse", "1"}, {"text", "FENWOLDE"}, {"fsize", "40"}, {"fcolor", "255"}, {"fpos", "4"}};
  for (const auto& [key, value] : stamp)
    ASSERT_TRUE(WriteSettingText(config.WritableProfilePath(), settings::kStamp, key, value));
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(Copy(kOnePage, "a.pdf"));
  ChooseFormat(dlg, "PNG Files(*.png)");
  ASSERT_TRUE(RunBatch(dlg));
  const QImage page(QString::fromStdString(Docs() + "/a/a_001.png"));
  ASSERT_FALSE(page.isNull());
  // The text sits in the bottom-right corner, whole: red pixels near both edges.
  int right = -1, bottom = -1, left = page.width();
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, y) == qRgb(255, 0, 0)) {
        right = std::max(right, x);
        left = std::min(left, x);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no watermark drawn";
  EXPECT_GT(right, page.width() - 15);
  EXPECT_GT(bottom, page.height() - 25);
  EXPECT_GT(right - left, 100) << "all eight letters";
}

TEST_F(BatchTest, ListWindowAndSettingsRefuseChangesDuringABatch) {
  OutputTo("");
  CConvertDlg dlg;
  dlg.Create();
  dlg.show();
  for (const char* name : {"long.pdf", "two.pdf", "three.pdf"}) dlg.AddPdfFile(Copy(kLong, name));
  const std::string extra = Copy(kOnePage, "extra.pdf");
  Click(dlg, IDC_START);
  ASSERT_TRUE(WaitUntil([&] { return RowText(dlg, 0, 3) == "Converting..."; }));
  QTreeWidget* list = FileList(dlg);

  QTest::keyClick(list, Qt::Key_Delete);
  QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->topLevelItem(2)).center());
  EXPECT_TRUE(ContextMenu(dlg).empty()) << "no context menu";
  Drop(dlg, {extra});
  Click(dlg, IDC_REMOVE);
  dlg.AddFolderFiles(Docs());
  EXPECT_FALSE(dlg.close());
  QCoreApplication::processEvents();

  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(RowCount(dlg), 3);
  EXPECT_EQ(dlg.Files().size(), 3u);
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{0}) << "only the worker selects";
  EXPECT_FALSE(dlg.GetDlgItem(IDC_REMOVE)->isEnabled());
  EXPECT_TRUE(dlg.IsConverting());

  Click(dlg, IDC_START);
  ASSERT_TRUE(WaitUntil([&] { return !dlg.IsConverting(); }));
  EXPECT_EQ(RowText(dlg, 1, 3), "Ready");
}

TEST_F(BatchTest, WorkerFinishesWhileAModalDialogRuns) {
  OutputTo("");
  CConvertDlg dlg;
  dlg.Create();
  for (const char* name : {"a.pdf", "b.pdf"}) dlg.AddPdfFile(Copy(kThreePages, name));
  Click(dlg, IDC_START);
  // A modal dialog opened mid-batch: the worker's calls into the window are served by the
  // dialog's own event loop, so the batch ends while it is still open.
  QDialog modal;
  bool endedWhileOpen = false;
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!dlg.IsConverting()) endedWhileOpen = true;
    if (endedWhileOpen || clock.elapsed() > 60000) modal.reject();
  });
  poll.start(20);
  modal.exec();
  EXPECT_TRUE(endedWhileOpen);
  EXPECT_EQ(RowText(dlg, 1, 3), "Succeed");
}

TEST_F(BatchTest, StartWithAnEmptyListDoesNothing) {
  CConvertDlg dlg;
  dlg.Create();
  dlg.OnStartStop();
  EXPECT_FALSE(dlg.IsConverting());
  EXPECT_EQ(dlg.GetDlgItemText(IDC_START), "Start Converting");
}

}  // namespace
}  // namespace app
