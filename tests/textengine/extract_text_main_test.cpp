/*
 * Drives the command-line text extractor through RunDriver and checks each run's exit code, error
 * text and written file against what the case expects. RunDriver also captures standard error and
 * checks that no configuration stays installed after the run. Each test gets a fresh temporary
 * folder, and SetUp writes the six-page document there before the test body runs, so all cases in
 * one test share that document and the text path. The cases cover argument errors, default output
 * names, page ranges, extraction modes, encodings, configuration files, passwords and open or
 * output failures. The last test keeps a set-up alive across a run to show that the run reuses it.
 */
#include "textengine/extract_text_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GlobalParams.h"
#include "driver_test_support.h"
#include "engine/pdfkit/kit_globals_hold.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "test_pdf.h"
#include "textengine/text_api.h"

namespace textengine {
namespace {

using fenwolde::test::CorpusPath;
using fenwolde::test::TempDir;
using test::ReadFileBytes;
using test::TestPdf;
using test::WriteTestPdf;

// Exit code and captured error text of one driver run; tests compare err byte for byte with the
// expected banner or message.
struct RunResult {
  int code;
  std::string err;  // what the run wrote to standard error
};

// Runs the driver on `args` (entry 0 is added) and checks that the run left no
// configuration installed.
RunResult RunDriver(std::vector<std::string> args, int* pageNumberOut = nullptr) {
  // Capture must start before the run so that usage and warning text land in err and not on the
  // console; GetCapturedStderr ends the capture again, so captures never nest across calls.
  testing::internal::CaptureStderr();
  int code = test::RunExtraction(std::move(args), pageNumberOut);
  std::string err = testing::internal::GetCapturedStderr();
  // Checked after every run, not only at test end, so a run that leaks its configuration is caught
  // at the call that leaked it; this is why the last test calls RunExtraction directly while a
  // set-up is held.
  EXPECT_EQ(globalParams, nullptr) << "configuration left installed";
  return {code, err};
}

// Expected error text for -v: the version line and a line of spaces, compared exactly, so any
// change to the driver's banner must be made here too.
const char kVersion[] = "pdftotext version 1.00\n               \n";
// Printed after kVersion for help requests and argument errors; the cases build the full expected
// error text as kVersion followed by kUsage.
const char kUsage[] =
    "Usage: pdftotext [options] <PDF-file> [<text-file>]\n"
    "  -f <int>          : first page to convert\n"
    "  -l <int>          : last page to convert\n"
    "  -layout           : maintain original physical layout\n"
    "  -fixed <fp>       : assume fixed-pitch (or tabular) text\n"
    "  -raw              : keep strings in content stream order\n"
    "  -htmlmeta         : generate a simple HTML file, including the meta information\n"
    "  -enc <string>     : output text encoding name\n"
    "  -eol <string>     : output end-of-line convention (unix, dos, or mac)\n"
    "  -nopgbrk          : don't insert page breaks between pages\n"
    "  -opw <string>     : owner password (for encrypted files)\n"
    "  -upw <string>     : user password (for encrypted files)\n"
    "  -q                : don't print any messages or errors\n"
    "  -cfg <string>     : configuration file to use in place of .xpdfrc\n"
    "  -v                : print copyright and version info\n"
    "  -h                : print usage information\n"
    "  -help             : print usage information\n"
    "  --help            : print usage information\n"
    "  -?                : print usage information\n";

// A document of six pages, "Page N" on page N, plus lines that show the modes apart.
class ExtractTextMainTest : public testing::Test {
 protected:
  // Runs before each test body; the members below are already built by then, so pdfPath names a
  // file in the fresh folder.
  void SetUp() override {
    TestPdf pdf;
    for (int i = 1; i <= 6; ++i) {
      // The wide gap makes reading order split the two words into columns of their own, while raw
      // mode keeps them on one line, which ModesAndPageBreaks relies on.
      pdf.pages.push_back({"Page " + std::to_string(i), "Left        Right"});
    }
    // Only page 1 carries a non-ASCII byte, which is why the encoding tests extract page 1 alone.
    pdf.pages[0].push_back("caf\xe9");  // WinAnsi e acute
    WriteTestPdf(pdfPath, pdf);
  }

  // Declared before the paths so it is constructed first: members are initialized in declaration
  // order, and both paths call dir.File.
  TempDir dir;
  const std::string pdfPath = dir.File("doc.pdf");
  const std::string textPath = dir.File("doc.txt");
};

// -v prints only the version banner; every other case expects the banner plus usage,
// TXT_EXIT_ARGS, and no text file, so nothing is written once the arguments fail.
TEST_F(ExtractTextMainTest, BadArgumentsAndRequestsPrintTheBanner) {
  const std::string full = std::string(kVersion) + kUsage;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-v", pdfPath}, kVersion},
      {{"-?", pdfPath}, full},
      {{"-h"}, full},
      {{"--help", pdfPath, textPath}, full},
      {{}, full},                                     // no PDF file
      {{pdfPath, textPath, "extra"}, full},           // four positional entries
      {{pdfPath, textPath, "-bogus"}, full},          // not an option: stays positional
      {{pdfPath, textPath, "-f"}, full},              // "-f" without its number
      {{"-f", "x3", pdfPath, textPath}, full},        // "-f" with no integer
      {{"-fixed", "wide", pdfPath, textPath}, full},  // "-fixed" with no number
      {{pdfPath, textPath, "-opw"}, full},            // text option without a value
  };
  for (const Case& c : cases) {
    RunResult r = RunDriver(c.args);
    std::string label = testing::PrintToString(c.args);
    EXPECT_EQ(r.code, TXT_EXIT_ARGS) << label;
    EXPECT_EQ(r.err, c.err) << label;
    // Checked after each case: no case here may create textPath, so a case that wrote it would
    // also fail every later case.
    EXPECT_FALSE(std::filesystem::exists(textPath)) << label;
  }
}

// With no second positional entry the output is named after the PDF: a trailing .pdf or .PDF is
// replaced, any other ending (c.Pdf, f.pdfx, none) keeps the full name with .txt appended, and
// -htmlmeta gives .html instead.
TEST_F(ExtractTextMainTest, TextFileIsNamedAfterThePdfWhenNotGiven) {
  struct Case {
    const char* pdfName;
    bool html;
    const char* textName;
  };
  const Case cases[] = {
      {"a.pdf", false, "a.txt"}, {"b.PDF", false, "b.txt"}, {"c.Pdf", false, "c.Pdf.txt"},
      {"d.pdf", true, "d.html"}, {"e", false, "e.txt"},     {"f.pdfx", false, "f.pdfx.txt"},
  };
  for (const Case& c : cases) {
    // Copies go into the same folder under new names, so each derived output name lands next to
    // its copy.
    std::filesystem::copy_file(pdfPath, dir.File(c.pdfName));
    std::vector<std::string> args = {dir.File(c.pdfName)};
    if (c.html) args.push_back("-htmlmeta");
    EXPECT_EQ(RunDriver(args).code, TXT_EXIT_OK) << c.pdfName;
    EXPECT_TRUE(std::filesystem::exists(dir.File(c.textName))) << c.pdfName;
  }
}

// Per the cases, a first page below 1 becomes 1 and a last page below 1 or beyond 6 becomes 6. A
// range that ends up empty still exits OK. E.g. -f 4 -l -1 gives pages 4 to 6, and -f 5 -l 3 or -f
// 7 give nothing.
TEST_F(ExtractTextMainTest, PageRangeRules) {
  struct Case {
    std::vector<std::string> options;
    int firstPage, lastPage;  // 0, 0: nothing extracted
  };
  const Case cases[] = {
      {{}, 1, 6},
      {{"-f", "0"}, 1, 6},
      {{"-f", "-3", "-l", "2"}, 1, 2},
      {{"-l", "999"}, 1, 6},
      {{"-f", "4", "-l", "-1"}, 4, 6},
      {{"-f", "3", "-l", "3"}, 3, 3},
      {{"-f", "5", "-l", "3"}, 0, 0},
      {{"-f", "7"}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {pdfPath, textPath});
    std::string label = testing::PrintToString(c.options);
    ASSERT_EQ(RunDriver(args).code, TXT_EXIT_OK) << label;
    const std::string text = ReadFileBytes(textPath);
    for (int page = 1; page <= 6; ++page) {
      // Searching with the trailing newline matches each page's whole first line, so only pages in
      // the range may show up.
      bool expected = page >= c.firstPage && page <= c.lastPage;
      EXPECT_EQ(text.find("Page " + std::to_string(page) + "\n") != std::string::npos, expected)
          << label << " page " << page;
    }
    // The empty cases also require an empty file, not just missing page lines, so the driver must
    // still create the output file when no page is in range.
    if (c.firstPage == 0) {
      EXPECT_EQ(text, "") << label;
    }
  }
}

// Every extraction covers pages 2 and 3, so mode and page-break differences show across two pages;
// each call overwrites textPath, so each result is read back before the next call.
TEST_F(ExtractTextMainTest, ModesAndPageBreaks) {
  // Options come before the range and the paths; the file is read right after the run, before any
  // later call can overwrite it.
  auto extract = [&](std::vector<std::string> options) {
    options.insert(options.end(), {"-f", "2", "-l", "3", pdfPath, textPath});
    EXPECT_EQ(RunDriver(options).code, TXT_EXIT_OK);
    return ReadFileBytes(textPath);
  };
  const std::string plain = extract({});
  const std::string layout = extract({"-layout"});
  // Reading order puts the two words into columns of their own; physical layout keeps
  // them on one line, apart; content-stream order keeps them as drawn.
  EXPECT_EQ(plain, "Page 2\nLeft\nRight\n\n\fPage 3\nLeft\nRight\n\n\f");
  // Layout keeps Left followed by spaces on the same line as Right, and the next check shows the
  // gap is not collapsed to one space.
  EXPECT_NE(layout.find("Left   "), std::string::npos) << layout;
  EXPECT_EQ(layout.find("Left Right"), std::string::npos) << layout;
  EXPECT_EQ(extract({"-raw"}), "Page 2\nLeft Right\n\fPage 3\nLeft Right\n\f");
  // A fixed pitch turns physical layout on by itself.
  EXPECT_EQ(extract({"-fixed", "7"}), extract({"-layout", "-fixed", "7"}));
  EXPECT_NE(extract({"-fixed", "7"}), plain);
  EXPECT_EQ(extract({"-fixed", "0"}), plain);
  // With -nopgbrk the form feed after each page is dropped and nothing else in the plain output
  // changes.
  EXPECT_EQ(extract({"-nopgbrk"}), "Page 2\nLeft\nRight\n\nPage 3\nLeft\nRight\n\n");
}

// Runs the same layout command before and after a run full of other options; equal output shows
// that no option of the middle run outlives it.
TEST_F(ExtractTextMainTest, EveryRunStartsFromTheDefaults) {
  const std::vector<std::string> second = {"-layout", pdfPath, textPath};
  ASSERT_EQ(RunDriver(second).code, TXT_EXIT_OK);
  const std::string alone = ReadFileBytes(textPath);
  ASSERT_EQ(
      RunDriver({"-raw", "-nopgbrk", "-eol", "mac", "-enc", "ASCII7", "-f", "2", pdfPath, textPath}).code,
      TXT_EXIT_OK);
  // Guards the test: if the middle run wrote the same bytes, equal output afterwards would prove
  // nothing.
  ASSERT_NE(ReadFileBytes(textPath), alone);
  ASSERT_EQ(RunDriver(second).code, TXT_EXIT_OK);
  EXPECT_EQ(ReadFileBytes(textPath), alone);
  // Six form feeds show the layout run covered all six pages with page breaks on, so -f 2 and
  // -nopgbrk did not carry over.
  EXPECT_EQ(std::count(alone.begin(), alone.end(), '\f'), 6);
}

// Raw mode, page 1 only and no page breaks leave exactly three lines, so the encoding of the e
// acute and the line ending are the only bytes that vary.
TEST_F(ExtractTextMainTest, EncodingAndEndOfLine) {
  // On failure it returns "exit N" in place of the file, so an expected exit code is checked in
  // the same EXPECT as the text.
  auto firstPage = [&](std::vector<std::string> options, RunResult* result = nullptr) {
    options.insert(options.end(), {"-raw", "-f", "1", "-l", "1", "-nopgbrk", pdfPath, textPath});
    RunResult r = RunDriver(options);
    if (result) *result = r;
    return r.code == TXT_EXIT_OK ? ReadFileBytes(textPath) : "exit " + std::to_string(r.code);
  };
  // UTF-8 and LF unless asked otherwise.
  EXPECT_EQ(firstPage({}), "Page 1\nLeft Right\ncaf\xc3\xa9\n");
  EXPECT_EQ(firstPage({"-enc", "Latin1"}), "Page 1\nLeft Right\ncaf\xe9\n");
  EXPECT_EQ(firstPage({"-eol", "dos"}), "Page 1\r\nLeft Right\r\ncaf\xc3\xa9\r\n");
  EXPECT_EQ(firstPage({"-eol", "mac"}), "Page 1\rLeft Right\rcaf\xc3\xa9\r");
  RunResult r;
  // An unknown -eol value only gets a warning: the run keeps LF and still exits OK.
  EXPECT_EQ(firstPage({"-eol", "vms"}, &r), "Page 1\nLeft Right\ncaf\xc3\xa9\n");
  EXPECT_EQ(r.err, "Bad '-eol' value on command line\n");
  // An unknown encoding is not an argument error: the run exits with 99, prints nothing, and
  // writes no file the test reads.
  EXPECT_EQ(firstPage({"-enc", "NoSuchEncoding"}, &r), "exit 99");
  EXPECT_EQ(r.err, "");
}

// The configuration file sets Latin1, CRLF and no page breaks; with -l 2 both pages come out in
// CRLF with no form feed between them.
TEST_F(ExtractTextMainTest, ConfigurationFileGivesTheDefaults) {
  const std::string config = dir.File("my.cfg");
  std::ofstream(config) << "textEncoding Latin1\ntextEOL dos\ntextPageBreaks no\n";
  // -cfg sits among the other options, and the file's settings still apply to the run.
  ASSERT_EQ(RunDriver({"-raw", "-cfg", config, "-f", "1", "-l", "2", pdfPath, textPath}).code, TXT_EXIT_OK);
  EXPECT_EQ(ReadFileBytes(textPath), "Page 1\r\nLeft Right\r\ncaf\xe9\r\nPage 2\r\nLeft Right\r\n");
  // Options still win over the file.
  ASSERT_EQ(
      RunDriver({"-raw", "-cfg", config, "-enc", "UTF-8", "-eol", "unix", "-l", "1", pdfPath, textPath}).code,
      TXT_EXIT_OK);
  // Command-line -enc and -eol override the file, while its textPageBreaks setting still applies;
  // with -l 1 there is only one page anyway.
  EXPECT_EQ(ReadFileBytes(textPath), "Page 1\nLeft Right\ncaf\xc3\xa9\n");
}

// The page target ends at the last page the run started, 5 for pages 3 to 5, and is left untouched
// (-1 stays) when the range is empty.
TEST_F(ExtractTextMainTest, PageTargetKeepsTheLastPageStarted) {
  int page = -1;
  ASSERT_EQ(RunDriver({"-f", "3", "-l", "5", pdfPath, textPath}, &page).code, TXT_EXIT_OK);
  EXPECT_EQ(page, 5);
  page = -1;
  ASSERT_EQ(RunDriver({"-f", "5", "-l", "3", pdfPath, textPath}, &page).code, TXT_EXIT_OK);
  EXPECT_EQ(page, -1);
}

// Unopenable input (absent, damaged or zero bytes) exits TXT_EXIT_OPEN; an output path that cannot
// be created, including a folder, exits TXT_EXIT_OUTPUT.
TEST_F(ExtractTextMainTest, OpenAndOutputFailures) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{dir.File("missing.pdf"), textPath}, TXT_EXIT_OPEN},
      {{CorpusPath("qpdf-bad1.pdf"), textPath}, TXT_EXIT_OPEN},
      {{CorpusPath("derived-empty-0-bytes.pdf"), textPath}, TXT_EXIT_OPEN},
      {{pdfPath, dir.File("no-such-folder/doc.txt")}, TXT_EXIT_OUTPUT},
      {{"-htmlmeta", pdfPath, dir.File("no-such-folder/doc.html")}, TXT_EXIT_OUTPUT},
      {{pdfPath, dir.path()}, TXT_EXIT_OUTPUT},  // a folder is no text file
  };
  for (const Case& c : cases) EXPECT_EQ(RunDriver(c.args).code, c.code) << testing::PrintToString(c.args);
  // Only open-failure cases name textPath, so its absence shows that those runs created no output.
  EXPECT_FALSE(std::filesystem::exists(textPath)) << "no text file for a document that did not open";
}

// Uses an RC4 and an AES-256 corpus file; either password opens each of them, while no password,
// wrong ones or an empty user password do not.
TEST_F(ExtractTextMainTest, EncryptedDocuments) {
  const std::string rc4 = CorpusPath("qpdf-enc-R2-V1-U_view-O_master.pdf");
  const std::string aes256 = CorpusPath("qpdf-enc-XI-R6-V5-U_view-O_master.pdf");
  FENWOLDE_REQUIRE_FILE(rc4);
  FENWOLDE_REQUIRE_FILE(aes256);
  struct Case {
    std::string file;
    std::vector<std::string> passwords;
    int code;
  };
  const Case cases[] = {
      {rc4, {}, TXT_EXIT_OPEN},
      {rc4, {"-upw", "view"}, TXT_EXIT_OK},
      {rc4, {"-opw", "master"}, TXT_EXIT_OK},
      {rc4, {"-opw", "wrong", "-upw", "wrong"}, TXT_EXIT_OPEN},
      {rc4, {"-upw", ""}, TXT_EXIT_OPEN},
      {aes256, {"-upw", "view"}, TXT_EXIT_OK},
      {aes256, {"-opw", "master"}, TXT_EXIT_OK},
      {aes256, {"-upw", "master-wrong"}, TXT_EXIT_OPEN},
      // An owner password of an earlier run does not carry over.
      {rc4, {}, TXT_EXIT_OPEN},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.passwords;
    // -l 1 keeps each run to one page, which is enough to show the document opened.
    args.insert(args.end(), {"-l", "1", c.file, textPath});
    EXPECT_EQ(RunDriver(args).code, c.code) << c.file << " " << testing::PrintToString(c.passwords);
  }
}

// Encrypts a copy with a 127-byte password; its first 32 bytes alone must not open it, while bytes
// past 127 are ignored.
TEST_F(ExtractTextMainTest, PasswordsUpTo127BytesArePassedWhole) {
  const std::string password(127, 'k');
  const std::string encrypted = dir.File("long-password.pdf");
  int status = -1;
  // Paths are single-quoted for the shell; the password is all 'k', so it needs no quoting. A
  // failing command skips the test and does not fail it.
  fenwolde::test::RunCommand(
      "qpdf --encrypt " + password + " " + password + " 256 -- '" + pdfPath + "' '" + encrypted + "' 2>&1",
      &status);
  if (status != 0) GTEST_SKIP() << "qpdf could not make the encrypted copy";
  EXPECT_EQ(RunDriver({"-upw", password, encrypted, textPath}).code, TXT_EXIT_OK);
  EXPECT_EQ(RunDriver({"-opw", password, encrypted, textPath}).code, TXT_EXIT_OK);
  EXPECT_EQ(RunDriver({"-upw", password.substr(0, 32), encrypted, textPath}).code, TXT_EXIT_OPEN);
  // Beyond 127 bytes the rest is cut, as PDF 2.0 itself does.
  EXPECT_EQ(RunDriver({"-upw", password + "extra", encrypted, textPath}).code, TXT_EXIT_OK);
}

// The hold keeps a configuration installed; the run must use that same object and leave it in
// place, and only releasing the hold clears it.
TEST_F(ExtractTextMainTest, ARunSharesTheSetUpThatAnImageRendererHolds) {
  // Each Run checks that nothing is installed afterwards; a set-up held elsewhere (as an
  // open image renderer holds it) is the one the run uses and stays in place after it.
  auto renderers = std::make_unique<pdfkit::KitGlobalsHold>();
  GlobalParams* shared = globalParams.get();
  // RunExtraction is called directly because RunDriver would report the held configuration as left
  // installed.
  EXPECT_EQ(test::RunExtraction({"-enc", "Latin1", pdfPath, textPath}), TXT_EXIT_OK);
  EXPECT_EQ(globalParams.get(), shared);
  renderers.reset();
  EXPECT_EQ(globalParams, nullptr);
}

}  // namespace
}  // namespace textengine
