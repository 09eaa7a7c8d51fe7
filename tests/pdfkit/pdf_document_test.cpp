/*
 * Tests CPdfDocument, which opens a PDF through poppler and reports success or a kPdfError code, a
 * page count, the header's version, per-object page flags and a progress counter. The cases cover
 * good, damaged, repaired, encrypted and password-opened files. Some files must not open: folders,
 * pipes, devices and names in another letter case. Other tests check the access mode the file is
 * held with, and compare the page-tree walk with poppler's own page list. Every test shares one
 * GlobalParams, made before the suite and freed after it.
 */
#include "engine/pdfkit/pdf_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Catalog.h"
#include "GlobalParams.h"
#include "PDFDoc.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace pdfkit {
namespace {

using fenwolde::test::CorpusPath;
using fenwolde::test::FixturePath;

// poppler needs its configuration before any document exists.
class PdfDocumentTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Error output is turned off, so the damaged fixtures do not fill the log.
    globalParams = std::make_unique<GlobalParams>();
    globalParams->setErrQuiet(true);
  }
  static void TearDownTestSuite() { globalParams.reset(); }

  static std::unique_ptr<CPdfDocument> OpenDocument(const std::string& path, const char* owner = nullptr,
                                                    const char* user = nullptr, int openMode = 0,
                                                    int* progress = nullptr) {
    // The passwords become GooStrings held in optionals that live until the constructor returns. A
    // null name passes no password.
    std::optional<GooString> ownerText, userText;
    if (owner) ownerText.emplace(owner);
    if (user) userText.emplace(user);
    return std::make_unique<CPdfDocument>(std::make_unique<GooString>(path), owner ? &*ownerText : nullptr,
                                          user ? &*userText : nullptr, nullptr, openMode, progress);
  }
};

struct OpenCase {
  std::string path;
  const char* owner;
  const char* user;
  int errorCode;  // 0: opens
  int pages;
};

std::ostream& operator<<(std::ostream& out, const OpenCase& c) { return out << c.path; }

class PdfDocumentOpenTest : public PdfDocumentTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(PdfDocumentOpenTest, OpensOrGivesTheReason) {
  const OpenCase& c = GetParam();
  // Every case except the one expecting kPdfErrorOpenFile needs its fixture to exist.
  if (c.errorCode != kPdfErrorOpenFile) FENWOLDE_REQUIRE_FILE(c.path);
  auto document = OpenDocument(c.path, c.owner, c.user);
  // IsOk holds exactly when the code is 0, and failed opens report 0 pages.
  EXPECT_EQ(document->IsOk(), c.errorCode == 0);
  EXPECT_EQ(document->GetErrorCode(), c.errorCode);
  EXPECT_EQ(document->GetPageCount(), c.pages);
}

// Wrong passwords still give kPdfErrorEncrypted, while either the user or the owner password alone
// opens the file.
INSTANTIATE_TEST_SUITE_P(
    Files, PdfDocumentOpenTest,
    testing::Values(OpenCase{FixturePath("text-and-type3.pdf"), nullptr, nullptr, 0, 1},
                    OpenCase{FixturePath("no-such-file.pdf"), nullptr, nullptr, kPdfErrorOpenFile, 0},
                    OpenCase{FixturePath("bad-catalog.pdf"), nullptr, nullptr, kPdfErrorBadCatalog, 0},
                    OpenCase{FixturePath("not-a-pdf.pdf"), nullptr, nullptr, kPdfErrorDamaged, 0},
                    OpenCase{FixturePath("empty.pdf"), nullptr, nullptr, kPdfErrorDamaged, 0},
                    OpenCase{FixturePath("truncated.pdf"), nullptr, nullptr, kPdfErrorDamaged, 0},
                    // poppler opens a document without pages; there is nothing to convert in it.
                    OpenCase{FixturePath("zero-pages.pdf"), nullptr, nullptr, kPdfErrorDamaged, 0},
                    OpenCase{CorpusPath("qpdf-empty.pdf"), nullptr, nullptr, kPdfErrorDamaged, 0},
                    OpenCase{CorpusPath("derived-html-named-as.pdf"), nullptr, nullptr, kPdfErrorDamaged, 0},
                    // Repaired by scanning for the objects.
                    OpenCase{FixturePath("broken-xref.pdf"), nullptr, nullptr, 0, 1},
                    OpenCase{CorpusPath("pdfium-parser_rebuildxref_correct.pdf"), nullptr, nullptr, 0, 1},
                    OpenCase{FixturePath("garbage-before-header.pdf"), nullptr, nullptr, 0, 1},
                    OpenCase{FixturePath("encrypted.pdf"), nullptr, nullptr, kPdfErrorEncrypted, 0},
                    OpenCase{FixturePath("encrypted.pdf"), "wrong", "wrong", kPdfErrorEncrypted, 0},
                    OpenCase{FixturePath("encrypted.pdf"), nullptr, "user", 0, 1},
                    OpenCase{FixturePath("encrypted.pdf"), "owner", nullptr, 0, 1},
                    OpenCase{CorpusPath("qpdf-enc-R2-V1-U_view-O_master.pdf"), "master", nullptr, 0, 30},
                    OpenCase{CorpusPath("qpdf-c-r5-in.pdf"), "x", "user3", 0, 30}));

TEST_F(PdfDocumentTest, ReadOnlyFileOpensForReadingOnly) {
  // A PDF on a read-only share, or one the user may not write, still converts; and
  // the user's document is never opened writable.
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("read-only.pdf");
  std::filesystem::copy_file(FixturePath("text-and-type3.pdf"), path);
  // With only read bits set, an attempt to open the file for writing would fail.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  auto document = OpenDocument(path);
  ASSERT_TRUE(document->IsOk());

  bool found = false;
  // Looks through this process's open descriptors for one linked to the path, and checks that its
  // access mode is read-only.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) != path) continue;
    found = true;
    const int fd = std::stoi(entry.path().filename().string());
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
  }
  EXPECT_TRUE(found) << "the document keeps its file open";
}

TEST_F(PdfDocumentTest, OnlyRegularFilesOpenAndOpeningNeverWaits) {
  fenwolde::test::TempDir dir;
  const std::string folder = dir.File("folder.pdf");
  std::filesystem::create_directory(folder);
  const std::string fifo = dir.File("pipe.pdf");  // no writer: a blocking open would wait forever
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A folder, a pipe and a device each give kPdfErrorOpenFile rather than hanging or being read.
  for (const std::string& path : {folder, fifo, std::string("/dev/null")}) {
    auto document = OpenDocument(path);
    EXPECT_FALSE(document->IsOk()) << path;
    EXPECT_EQ(document->GetErrorCode(), kPdfErrorOpenFile) << path;
  }
}

TEST_F(PdfDocumentTest, OnlyTheNameGivenOpensNeverAnotherCase) {
  fenwolde::test::TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::copy_file(FixturePath("three-pages.pdf"), dir.File("sub/other.pdf"));
  std::filesystem::copy_file(FixturePath("three-pages.pdf"), dir.File("UPPER.PDF"));
  // Each name differs from an existing file only in letter case, so each must fail; the exact
  // names open.
  for (const char* name : {"SUB/OTHER.PDF", "sub/OTHER.PDF", "Sub/other.pdf", "upper.pdf", "UPPER.pdf"}) {
    EXPECT_EQ(OpenDocument(dir.File(name))->GetErrorCode(), kPdfErrorOpenFile) << name;
  }
  for (const char* name : {"sub/other.pdf", "UPPER.PDF"})
    EXPECT_TRUE(OpenDocument(dir.File(name))->IsOk()) << name;
}

TEST_F(PdfDocumentTest, ProgressCountsTheOpenAndThePageWalk) {
  struct Case {
    const char* fixture;
    int openMode;
    int progress;
  };
  // Worked example: an opened file brings the counter to 7, and the page walk adds to it: 3 for
  // three pages, 1 for one page, 8 for a hundred. Open mode 1 stops at 7 and leaves the page flags
  // empty.
  for (const Case& c : {Case{"three-pages.pdf", 0, 7 + 3}, Case{"hundred-pages.pdf", 0, 7 + 8},
                        Case{"text-and-type3.pdf", 0, 7 + 1}, Case{"broken-xref.pdf", 0, 7 + 1},
                        Case{"hundred-pages.pdf", 1, 7}}) {
    // -1 shows whether the counter was written at all.
    int progress = -1;
    auto document = OpenDocument(FixturePath(c.fixture), nullptr, nullptr, c.openMode, &progress);
    ASSERT_TRUE(document->IsOk()) << c.fixture;
    EXPECT_EQ(progress, c.progress) << c.fixture << " open mode " << c.openMode;
    EXPECT_EQ(document->GetPageObjectFlags().empty(), c.openMode == 1) << c.fixture;
  }
}

TEST_F(PdfDocumentTest, ProgressStopsWhereTheOpenFailed) {
  struct Case {
    const char* fixture;
    int progress;
  };
  // The counter stops at 3 for a missing or non-PDF file, 5 for an encrypted file without a
  // password, and 7 for a bad catalog.
  for (const Case& c : {Case{"no-such-file.pdf", 3}, Case{"not-a-pdf.pdf", 3}, Case{"encrypted.pdf", 5},
                        Case{"bad-catalog.pdf", 7}}) {
    int progress = -1;
    EXPECT_FALSE(OpenDocument(FixturePath(c.fixture), nullptr, nullptr, 0, &progress)->IsOk());
    EXPECT_EQ(progress, c.progress) << c.fixture;
  }
}

TEST_F(PdfDocumentTest, PageWalkMarksThePageObjects) {
  auto document = OpenDocument(FixturePath("three-pages.pdf"));
  ASSERT_TRUE(document->IsOk());
  const std::vector<int>& flags = document->GetPageObjectFlags();
  // The fixture's pages are objects 10, 12 and 14 (their contents 11, 13 and 15).
  ASSERT_GE(flags.size(), 16u);
  // The flags are indexed by object number: 1 only for page objects, never for their contents.
  for (size_t object = 0; object < flags.size(); ++object) {
    EXPECT_EQ(flags[object], object == 10 || object == 12 || object == 14 ? 1 : 0) << object;
  }
}

// The walk reads the page tree's references itself instead of building poppler's page
// cache; it must mark exactly the objects that cache finds, damaged trees included.
TEST_F(PdfDocumentTest, PageWalkMarksWhatPopplersPageCacheFinds) {
  struct Case {
    std::string path;
    int pagesFound;
  };
  for (const Case& c :
       {Case{FixturePath("tree-loop.pdf"), 3}, Case{FixturePath("tree-bad-contents.pdf"), 1},
        Case{FixturePath("tree-bad-annots.pdf"), 1}, Case{FixturePath("tree-many-annots.pdf"), 1},
        Case{FixturePath("tree-many-annots-ref.pdf"), 1}, Case{FixturePath("tree-annots-ref-number.pdf"), 1},
        Case{FixturePath("tree-short-count.pdf"), 2}, Case{FixturePath("tree-kid-not-ref.pdf"), 1},
        Case{FixturePath("tree-kids-not-array.pdf"), 1}, Case{FixturePath("tree-shared-node.pdf"), 3},
        Case{FixturePath("tree-single-page-root.pdf"), 1}, Case{FixturePath("damaged-page-entry.pdf"), 1},
        Case{FixturePath("long-manual.pdf"), 2415}, Case{CorpusPath("deb-debian-reference.ja.pdf"), 272},
        Case{CorpusPath("derived-GeoTopo-truncated-90pct.pdf"), 117},
        Case{CorpusPath("pdfjs-poppler-90-0-fuzzed.pdf"), -1},
        Case{CorpusPath("qpdf-append-xref-loop.pdf"), 30}}) {
    FENWOLDE_REQUIRE_FILE(c.path);
    auto document = OpenDocument(c.path);
    ASSERT_TRUE(document->IsOk()) << c.path;
    const std::vector<int>& flags = document->GetPageObjectFlags();

    PDFDoc reference(std::make_unique<GooString>(c.path));
    ASSERT_TRUE(reference.isOk()) << c.path;
    // The expected flags have the same size as the found ones; page refs outside that range are
    // not marked.
    std::vector<int> expected(flags.size(), 0);
    for (int i = 1; i <= reference.getCatalog()->getNumPages(); ++i) {
      const Ref* ref = reference.getCatalog()->getPageRef(i);
      if (ref && ref->num >= 0 && static_cast<size_t>(ref->num) < expected.size()) expected[ref->num] = 1;
    }
    EXPECT_EQ(flags, expected) << c.path;
    // -1 skips the count for the fuzzed file; only the flags are compared there.
    if (c.pagesFound >= 0) {
      EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), c.pagesFound) << c.path;
    }
  }
}

TEST_F(PdfDocumentTest, HeaderVersionIsReadWhereverTheHeaderStarts) {
  EXPECT_DOUBLE_EQ(OpenDocument(FixturePath("text-and-type3.pdf"))->GetPdfVersion(), 1.4);
  auto shifted = OpenDocument(FixturePath("garbage-before-header.pdf"));
  EXPECT_TRUE(shifted->IsOk());
  EXPECT_DOUBLE_EQ(shifted->GetPdfVersion(), 1.4);
  // A file with no PDF header reports version 0.
  EXPECT_DOUBLE_EQ(OpenDocument(FixturePath("not-a-pdf.pdf"))->GetPdfVersion(), 0);
}

TEST_F(PdfDocumentTest, HeaderVersionIgnoresTheLocalesDecimalComma) {
  // A locale whose decimal separator is a comma, made for this test.
  fenwolde::test::TempDir dir;
  int status = -1;
  // localedef builds the comma-decimal locale in the temporary folder. Its status is not checked;
  // the setlocale result decides whether the test runs.
  fenwolde::test::RunCommand("localedef -i de_DE -f UTF-8 '" + dir.File("de_DE.UTF-8") + "' 2>&1", &status);
  // The numbers of every later test are read in the "C" locale again, however this one ends.
  struct NumericLocaleReset {
    ~NumericLocaleReset() { std::setlocale(LC_NUMERIC, "C"); }
  } reset;
  const char* locale = nullptr;
  {
    // LOCPATH is set only around setlocale; the locale stays in effect after that.
    fenwolde::test::ScopedEnvironment env;
    env.Set("LOCPATH", dir.path());
    locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  }
  if (locale == nullptr) GTEST_SKIP() << "no locale with a decimal comma could be made";
  // "1.5" reads as 1.0 only when a comma is the separator, which proves the locale is active
  // before the version is checked.
  ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "the locale reads a decimal comma";
  EXPECT_DOUBLE_EQ(OpenDocument(FixturePath("text-and-type3.pdf"))->GetPdfVersion(), 1.4);
}

TEST_F(PdfDocumentTest, DamagedPageEntryDrawsNothingAndSaysSo) {
  auto document = OpenDocument(FixturePath("damaged-page-entry.pdf"));
  ASSERT_TRUE(document->IsOk());
  ASSERT_EQ(document->GetPageCount(), 2);
  // Page 2's entry is damaged, so it gives null; 0 and 3 are out of range and give null too, while
  // the count stays 2.
  EXPECT_NE(document->GetPage(1), nullptr);
  EXPECT_EQ(document->GetPage(2), nullptr);
  EXPECT_EQ(document->GetPage(3), nullptr);
  EXPECT_EQ(document->GetPage(0), nullptr);
}

}  // namespace
}  // namespace pdfkit
