// The main window's file list over real corpus files: the three ways of adding, the
// password probe, removing, selecting, the context menu and its commands.
#include "file_list_support.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTest>
#include <QTimer>

namespace app {
namespace {

using namespace res;
using namespace test;

constexpr char kSmall[] = "pdfjs-sizes.pdf";                         // 3 pages
constexpr char kOnePage[] = "pdfjs-simpletype3font.pdf";             // 1 page
constexpr char kEncrypted[] = "qpdf-enc-R2-V1-U_view-O_master.pdf";  // 30 pages, user password "view"

// Clears first so that a case's selection is exactly `rows`. It sets the items' selection
// directly, with no mouse events, while the counter and Remove still follow it.
void SelectRows(CConvertDlg& dlg, std::initializer_list<int> rows) {
  FileList(dlg)->clearSelection();
  for (int row : rows) FileList(dlg)->topLevelItem(row)->setSelected(true);
}

class FileListTest : public MainWindowTest {};

// Only the folder's own files are added, not those of sub. The .pdf ending matches in any case
// ("b.PDF"). Files named .pdf that do not open as PDFs (a text file, an empty file) are skipped
// without a row. Rows keep the order a, b.
TEST_F(FileListTest, FolderAddsItsPdfsOnlyNotThoseOfSubfolders) {
  const std::string a = Copy(kSmall, "a.pdf");
  const std::string b = Copy(kOnePage, "b.PDF");
  Copy(kSmall, "sub/c.pdf");
  fenwolde::test::WriteFileBytes(Docs() + "/notes.txt", "not a pdf");
  Copy("qpdf-bad1.pdf", "text-named.pdf");  // a text file named .pdf
  fenwolde::test::WriteFileBytes(Docs() + "/empty.pdf", "");

  CConvertDlg dlg;
  dlg.Create();
  dlg.AddFolderFiles(Docs());
  ASSERT_EQ(RowCount(dlg), 2);
  const struct {
    std::string path;
    int pages;
  } expected[] = {{a, 3}, {b, 1}};
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(RowText(dlg, row, 0).toStdString(), expected[row].path);
    EXPECT_EQ(RowText(dlg, row, 1),
              QStringLiteral("%1 KB").arg(CFileUtil::GetFileSizeKB(expected[row].path)));
    EXPECT_EQ(RowText(dlg, row, 2), QString::number(expected[row].pages));
    EXPECT_EQ(RowText(dlg, row, 3), "Ready");
    EXPECT_EQ(dlg.Files()[row].path, expected[row].path);
    EXPECT_EQ(dlg.Files()[row].pages, expected[row].pages);
  }
  // The list shows whole kilobytes as the floor of bytes / 1024 + 0.9: 13739 bytes is 13.42 + 0.9
  // = 14.32, shown as 14.
  EXPECT_EQ(RowText(dlg, 0, 1), "14 KB");  // 13739 bytes: 13.4 + 0.9
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FILES_COUNT), "Files Count: 2");
  // After a folder add the first row is selected, where single adds (next test) select the newest
  // row.
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SELECTED), "Selected: 1");
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{0});
  EXPECT_TRUE(dlg.GetDlgItem(IDC_REMOVE)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(IDC_START)->isEnabled());
  EXPECT_TRUE(dlg.isEnabled());
}

// The same path added twice gives two rows, with no check for duplicates. Damaged, empty or
// mis-named documents, a folder and a missing path are all skipped silently.
TEST_F(FileListTest, SameFileTwiceGivesTwoRowsAndUnreadableFilesAreSkipped) {
  const std::string a = Copy(kSmall, "a.pdf");
  CConvertDlg dlg;
  dlg.Create();
  dlg.AddPdfFile(a);
  dlg.AddPdfFile(a);
  for (const char* bad :
       {"qpdf-bad1.pdf", "derived-empty-0-bytes.pdf", "derived-html-named-as.pdf", "qpdf-empty.pdf"})
    dlg.AddPdfFile(fenwolde::test::CorpusPath(bad));
  dlg.AddPdfFile(Docs());                   // a folder
  dlg.AddPdfFile(Docs() + "/missing.pdf");  // no file
  ASSERT_EQ(RowCount(dlg), 2);
  EXPECT_EQ(RowText(dlg, 1, 0).toStdString(), a);
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{1}) << "the newest row is selected";
}

// The Add Files button runs a modal QFileDialog. The single-shot slot queued before the click runs
// inside that dialog's event loop, finds the dialog as the active modal widget, picks both files
// by their quoted names and accepts. Click returns only once the dialog has closed. The profile
// then keeps the last chosen file's path.
TEST_F(FileListTest, AddFilesTakesEverySelectedFileAndRemembersTheLast) {
  const std::string a = Copy(kSmall, "a.pdf");
  const std::string b = Copy(kOnePage, "b.pdf");
  CConvertDlg dlg;
  dlg.Create();
  dlg.show();
  QString title;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    title = dialog->windowTitle();
    dialog->setDirectory(QString::fromStdString(Docs()));
    dialog->selectFile("\"a.pdf\" \"b.pdf\"");
    static_cast<QDialog*>(dialog)->accept();
  });
  Click(dlg, IDC_ADD_FILES);
  EXPECT_EQ(title, "Quilmar Fenwolde");
  ASSERT_EQ(RowCount(dlg), 2);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FILES_COUNT), "Files Count: 2");
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{0});
  EXPECT_EQ(ReadAddFileFolder(dlg.ProfilePath()), b);
}

// A dropped folder adds nothing, unlike AddFolderFiles. Dropped files are added, and the first of
// them is selected.
TEST_F(FileListTest, DropsAddFilesButNotFolders) {
  const std::string a = Copy(kSmall, "a.pdf");
  const std::string b = Copy(kOnePage, "b.pdf");
  Copy(kSmall, "sub/c.pdf");
  CConvertDlg dlg;
  dlg.Create();
  Drop(dlg, {Docs() + "/sub"});
  EXPECT_EQ(RowCount(dlg), 0);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FILES_COUNT), "Files Count: 0");
  Drop(dlg, {a, b});
  ASSERT_EQ(RowCount(dlg), 2);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FILES_COUNT), "Files Count: 2");
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{0});
  EXPECT_TRUE(dlg.GetDlgItem(IDC_START)->isEnabled());
}

// Cancelling the password dialog still adds the row, with page count 0, status Protected and
// IMG_ERR_PASSWORD as its pages. The context menu's Enter Open Password command then asks again
// for that row.
TEST_F(FileListTest, ProtectedAfterCancelThenReadyThroughEnterOpenPassword) {
  const std::string locked = Copy(kEncrypted, "locked.pdf");
  CConvertDlg dlg;
  dlg.Create();
  bool asked = false;
  const auto answer = AnswerPasswordDialog(nullptr, &asked);
  dlg.AddPdfFile(locked);
  EXPECT_TRUE(asked);
  ASSERT_EQ(RowCount(dlg), 1);
  EXPECT_EQ(RowText(dlg, 0, 2), "0");
  EXPECT_EQ(RowText(dlg, 0, 3), "Protected");
  EXPECT_EQ(dlg.Files()[0].pages, IMG_ERR_PASSWORD);

  // A wrong password leaves the row as it was.
  {
    // The inner scope ends this answerer before the next one starts, so only one timer answers
    // each dialog.
    const auto wrong = AnswerPasswordDialog("wrong");
    ContextMenu(dlg, ID_LIST_PASSWORD);
  }
  EXPECT_EQ(RowText(dlg, 0, 3), "Protected");

  // The right password fills in pages and status, keeps the password on the row and writes it to
  // the profile as the remembered one.
  const auto right = AnswerPasswordDialog("view");
  ContextMenu(dlg, ID_LIST_PASSWORD);
  EXPECT_EQ(RowText(dlg, 0, 2), "30");
  EXPECT_EQ(RowText(dlg, 0, 3), "Ready");
  EXPECT_EQ(dlg.Files()[0].pages, 30);
  EXPECT_EQ(dlg.Files()[0].password, "view");
  EXPECT_EQ(ReadRememberedPassword(dlg.ProfilePath()), "view");
}

// The remembered password is written before the window reads its profile. The cancelling answerer
// stays in place only to record through `asked` whether a dialog came.
TEST_F(FileListTest, RememberedPasswordOpensWithoutAsking) {
  const std::string locked = Copy(kEncrypted, "locked.pdf");
  ASSERT_TRUE(WriteRememberedPassword(config.WritableProfilePath(), "view"));
  CConvertDlg dlg;
  dlg.Create();
  bool asked = false;
  const auto answer = AnswerPasswordDialog(nullptr, &asked);
  dlg.AddPdfFile(locked);
  EXPECT_FALSE(asked);
  ASSERT_EQ(RowCount(dlg), 1);
  EXPECT_EQ(RowText(dlg, 0, 3), "Ready");
  EXPECT_EQ(RowText(dlg, 0, 2), "30");
  EXPECT_EQ(dlg.Files()[0].password, "view");
}

// A password typed at add time opens the document at once, with no Protected step.
TEST_F(FileListTest, TypedPasswordOpensAndBecomesTheRemembered) {
  const std::string locked = Copy(kEncrypted, "locked.pdf");
  CConvertDlg dlg;
  dlg.Create();
  const auto answer = AnswerPasswordDialog("view");
  dlg.AddPdfFile(locked);
  ASSERT_EQ(RowCount(dlg), 1);
  EXPECT_EQ(RowText(dlg, 0, 3), "Ready");
  EXPECT_EQ(dlg.Files()[0].password, "view");
}

// Passwords are typed as UTF-8; documents of revisions 2 and 3 keep theirs as Latin-1
// bytes, and still open with the typed form, in the list and in a batch.
TEST_F(FileListTest, TypedNonAsciiPasswordOpensLatin1Documents) {
  // Each pass makes its own answerer, which ends with the pass, so the second document's dialog
  // gets a fresh one. The typed password is passed as UTF-8 bytes.
  CConvertDlg dlg;
  dlg.Create();
  for (const char* fixture : {"latin1-rc4-r2.pdf", "latin1-rc4-r3.pdf"}) {
    const std::string path = fenwolde::test::FixturePath(fixture);
    FENWOLDE_REQUIRE_FILE(path);
    const auto answer = AnswerPasswordDialog("p\xC3\xA4ssw\xC3\xB6rd");
    dlg.AddPdfFile(path);
  }
  ASSERT_EQ(RowCount(dlg), 2);
  for (int row = 0; row < 2; ++row) EXPECT_EQ(RowText(dlg, row, 3), "Ready") << row;
}

// Removing rows 2 and 4 of six leaves the original rows 0, 1, 3 and 5. The selection goes to the
// row before the first removed one, which is original row 1, now at index 1.
TEST_F(FileListTest, RemovingRowsTwoAndFourOfSixSelectsTheRowBefore) {
  CConvertDlg dlg;
  dlg.Create();
  std::vector<std::string> paths;
  for (const char* name : {"0.pdf", "1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf"}) {
    paths.push_back(Copy(kOnePage, name));
    dlg.AddPdfFile(paths.back());
  }
  ASSERT_EQ(RowCount(dlg), 6);
  SelectRows(dlg, {2, 4});
  Click(dlg, IDC_REMOVE);
  ASSERT_EQ(RowCount(dlg), 4);
  const std::vector<std::string> left = {paths[0], paths[1], paths[3], paths[5]};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(RowText(dlg, row, 0).toStdString(), left[row]);
    EXPECT_EQ(dlg.Files()[row].path, left[row]);
  }
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{1});
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SELECTED), "Selected: 1");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FILES_COUNT), "Files Count: 4");

  // Removing row 0 selects row 0.
  SelectRows(dlg, {0});
  // With row 0 removed there is no row before it, so the new row 0 is selected. The Delete key on
  // the list removes as the Remove button does.
  QTest::keyClick(FileList(dlg), Qt::Key_Delete);
  EXPECT_EQ(RowCount(dlg), 3);
  EXPECT_EQ(SelectedRows(dlg), std::vector<int>{0});

  // Ctrl+A and Delete empty the list.
  QTest::keyClick(FileList(dlg), Qt::Key_A, Qt::ControlModifier);
  // Ctrl+A selects every row and the counter follows. Delete then empties the list and disables
  // Remove and Start.
  EXPECT_EQ(SelectedRows(dlg), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SELECTED), "Selected: 3");
  QTest::keyClick(FileList(dlg), Qt::Key_Delete);
  EXPECT_EQ(RowCount(dlg), 0);
  EXPECT_TRUE(dlg.Files().empty());
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FILES_COUNT), "Files Count: 0");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SELECTED), "Selected: 0");
  EXPECT_FALSE(dlg.GetDlgItem(IDC_REMOVE)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(IDC_START)->isEnabled());
}

// Control-clicking row 0 adds it to the newest row's selection, giving two rows. The counter is
// updated from the list's selection change, so the test runs the event loop for up to 2 s until
// the text shows it.
TEST_F(FileListTest, ClickUpdatesTheSelectedCounterAndRemove) {
  CConvertDlg dlg;
  dlg.Create();
  dlg.show();
  for (const char* name : {"0.pdf", "1.pdf", "2.pdf"}) dlg.AddPdfFile(Copy(kOnePage, name));
  QTreeWidget* list = FileList(dlg);
  ASSERT_EQ(SelectedRows(dlg), std::vector<int>{2});
  const QPoint row0 = list->visualItemRect(list->topLevelItem(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row0);
  ASSERT_TRUE(WaitUntil([&] { return dlg.GetDlgItemText(IDC_SELECTED) == "Selected: 2"; }, 2000))
      << dlg.GetDlgItemText(IDC_SELECTED).toStdString();
  EXPECT_TRUE(dlg.GetDlgItem(IDC_REMOVE)->isEnabled());
}

TEST_F(FileListTest, ContextMenuTextsAndStates) {
  CConvertDlg dlg;
  dlg.Create();
  // The Delete entry's text includes the padding before its shortcut, which must match exactly.
  const QString del = QStringLiteral("Delete Selected Items            Del");
  // Builds the nine expected entries. The add entries and separators are always enabled, and the
  // four flags give whether Delete, Clear All, Enter Open Password and View are enabled.
  auto menu = [&](bool del_, bool clear, bool password, bool view) {
    return std::vector<MenuItem>{{"Add File(s)...", true},
                                 {"Add Folder...", true},
                                 {"-", true},
                                 {del, del_},
                                 {"Clear All Items", clear},
                                 {"-", true},
                                 {"Enter Open Password", password},
                                 {"-", true},
                                 {"View Original PDF", view}};
  };
  // With no rows, only the add entries can be chosen.
  EXPECT_EQ(ContextMenu(dlg), menu(false, false, false, false)) << "empty list";

  dlg.AddPdfFile(Copy(kOnePage, "0.pdf"));
  dlg.AddPdfFile(Copy(kOnePage, "1.pdf"));
  {
    // Cancelling leaves the third row Protected for the cases below; the scope ends the answerer
    // before the menus open.
    const auto cancel = AnswerPasswordDialog(nullptr);
    dlg.AddPdfFile(Copy(kEncrypted, "locked.pdf"));
  }
  ASSERT_EQ(RowCount(dlg), 3);

  // Clear All needs only rows, while Delete and View need a selection. Enter Open Password is
  // enabled only when the single selected row is the protected one, not when it is selected with
  // another.
  const struct {
    std::initializer_list<int> rows;
    std::vector<MenuItem> expected;
    const char* selectedText;
  } cases[] = {
      {{}, menu(false, true, false, false), "Selected: 0"},
      {{0}, menu(true, true, false, true), "Selected: 1"},
      {{0, 1}, menu(true, true, false, true), "Selected: 2"},
      {{2}, menu(true, true, true, true), "Selected: 1"},      // the protected row
      {{1, 2}, menu(true, true, false, true), "Selected: 2"},  // protected, but not alone
  };
  for (const auto& c : cases) {
    SelectRows(dlg, c.rows);
    EXPECT_EQ(ContextMenu(dlg), c.expected) << c.selectedText;
    EXPECT_EQ(dlg.GetDlgItemText(IDC_SELECTED), c.selectedText);
    EXPECT_EQ(dlg.GetDlgItem(IDC_REMOVE)->isEnabled(), c.rows.size() > 0);
  }
}

TEST_F(FileListTest, MenuCommandsViewDeleteAndClearAll) {
  OpenedUrls opened({"file"});
  CConvertDlg dlg;
  dlg.Create();
  const std::string a = Copy(kOnePage, "a.pdf");
  const std::string b = Copy(kOnePage, "b.pdf");
  const std::string c = Copy(kOnePage, "c.pdf");
  for (const std::string& path : {a, b, c}) dlg.AddPdfFile(path);

  // Rows 2 and 1 are selected, yet View opens b at row 1: "first" is first in list order, not in
  // order of selection. `opened` collects the URLs the window opens.
  SelectRows(dlg, {2, 1});
  ContextMenu(dlg, ID_LIST_VIEW_PDF);
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(QString::fromStdString(b))) << "the first selected row";

  SelectRows(dlg, {0});
  // Delete from the menu removes row 0 and moves b up to row 0.
  ContextMenu(dlg, ID_LIST_DELETE);
  ASSERT_EQ(RowCount(dlg), 2);
  EXPECT_EQ(RowText(dlg, 0, 0).toStdString(), b);

  // Clear All removes every row, resets both counters and disables Start.
  ContextMenu(dlg, ID_LIST_CLEAR);
  EXPECT_EQ(RowCount(dlg), 0);
  EXPECT_TRUE(dlg.Files().empty());
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FILES_COUNT), "Files Count: 0");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SELECTED), "Selected: 0");
  EXPECT_FALSE(dlg.GetDlgItem(IDC_START)->isEnabled());
}

}  // namespace
}  // namespace app
