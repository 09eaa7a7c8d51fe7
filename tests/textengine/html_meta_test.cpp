/*
 * Writes a two-page document with chosen information entries and extracts it twice, once as plain
 * text and once with -htmlmeta. The HTML file must equal a fixed head with the case's meta lines,
 * followed by the plain text, escaped, inside a pre block. The cases show which entries reach the
 * head and in which order. They also show how UTF-16 and single-byte strings become the output
 * encoding, and how quotes, markup, date prefixes, non-string entries, lone surrogates and NUL
 * bytes are handled.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/temp_dir.h"
#include "test_pdf.h"
#include "textengine/text_api.h"

namespace textengine {
namespace {

using test::ReadFileBytes;
using test::RunExtraction;

// UTF-16BE with its FE FF mark.
std::string Utf16(const std::u16string& text) {
  // Each UTF-16 unit becomes its high byte then its low byte; a character outside the basic plane
  // stays two units, e.g. U+1F600 gives D83D then DE00.
  std::string bytes = "\xfe\xff";
  for (char16_t unit : text) bytes += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xff)};
  return bytes;
}

// Escapes only &, < and >, as the page text inside pre is escaped; quotes are left as they are,
// while meta content is expected to turn them into &quot;.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text)
    escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return escaped;
}

TEST(HtmlMeta, HeadAndPageTextAreEscaped) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> info;
    std::vector<std::pair<std::string, std::string>> infoObjects;
    std::vector<std::string> options;
    std::string head;  // between "<head>\n" and "</head>\n"
  };
  // The head lists Title, Subject, Keywords, Author, Producer, CreationDate, ModDate whatever the
  // dictionary order; a leading D: is dropped from dates, and a date without it is kept as
  // written.
  const std::vector<std::pair<std::string, std::string>> entries = {
      // Written out of order: the head has its own order.
      {"ModDate", "2023-05"},
      {"CreationDate", "D:20240102030405+01'00'"},
      {"Producer", "a \"quoted\" <b>maker</b> & co"},
      {"Title", Utf16(u"<T\u03a9> & \u00e9")},
      {"Subject", "caf\xe9"},
      {"Keywords", std::string("\xfe\xff\x00\x41\x01", 5)},  // odd last byte: pairs with a zero byte, U+0100
      {"Author", Utf16(u"\U0001F600!")},  // a surrogate pair: one character outside the basic plane
  };
  // Entries that are not strings, and a missing information dictionary, add no meta line; in the
  // last case NUL bytes are left out and each lone surrogate becomes U+FFFD.
  const std::vector<Case> cases = {
      {"UTF-8",
       entries,
       {},
       {},
       "<title>&lt;T\xce\xa9&gt; &amp; \xc3\xa9</title>\n"
       "<meta name=\"Subject\" content=\"caf\xc3\xa9\">\n"
       "<meta name=\"Keywords\" content=\"A\xc4\x80\">\n"
       "<meta name=\"Author\" content=\"\xf0\x9f\x98\x80!\">\n"
       "<meta name=\"Producer\" content=\"a &quot;quoted&quot; &lt;b&gt;maker&lt;/b&gt; &amp; co\">\n"
       "<meta name=\"CreationDate\" content=\"20240102030405+01'00'\">\n"
       "<meta name=\"ModDate\" content=\"2023-05\">\n"},
      // Latin1 has nothing for U+03A9 and U+0100: they vanish.
      {"Latin1",
       entries,
       {},
       {"-enc", "Latin1"},
       "<title>&lt;T&gt; &amp; \xe9</title>\n"
       "<meta name=\"Subject\" content=\"caf\xe9\">\n"
       "<meta name=\"Keywords\" content=\"A\">\n"
       "<meta name=\"Author\" content=\"!\">\n"
       "<meta name=\"Producer\" content=\"a &quot;quoted&quot; &lt;b&gt;maker&lt;/b&gt; &amp; co\">\n"
       "<meta name=\"CreationDate\" content=\"20240102030405+01'00'\">\n"
       "<meta name=\"ModDate\" content=\"2023-05\">\n"},
      {"markup in a date",
       {{"ModDate", "D:2024\"><script>"}},
       {},
       {},
       "<meta name=\"ModDate\" content=\"2024&quot;&gt;&lt;script&gt;\">\n"},
      {"entries that are no strings",
       {{"Author", "Someone"}},
       {{"Title", "42"}, {"Subject", "/Name"}, {"CreationDate", "[(D:2024)]"}},
       {},
       "<meta name=\"Author\" content=\"Someone\">\n"},
      {"no information dictionary", {}, {}, {}, ""},
      // A lone surrogate is no character: U+FFFD stands for it. NUL is left out.
      {"lone surrogates and NUL",
       {{"Author", Utf16(u"\xdc00-\xd800"
                         u"B")},
        {"CreationDate", std::string("D:2024\0\xe9", 8)}},
       {{"Title", "<feff0041d8>"}, {"Subject", "(\\000\\000x)"}, {"Keywords", "<feff00000041>"}},
       {},
       "<title>A\xef\xbf\xbd</title>\n"
       "<meta name=\"Subject\" content=\"x\">\n"
       "<meta name=\"Keywords\" content=\"A\">\n"
       "<meta name=\"Author\" content=\"\xef\xbf\xbd-\xef\xbf\xbd"
       "B\">\n"
       "<meta name=\"CreationDate\" content=\"2024\xc3\xa9\">\n"},
  };
  // Each case gets its own folder, so a doc.html left by one case cannot satisfy the next.
  for (const Case& c : cases) {
    fenwolde::test::TempDir dir;
    test::TestPdf pdf;
    pdf.pages = {{"Hello <b>&amp;"}, {"World</pre><p>"}};  // page text is escaped too
    pdf.info = c.info;
    pdf.infoObjects = c.infoObjects;
    test::WriteTestPdf(dir.File("doc.pdf"), pdf);

    std::vector<std::string> plain = c.options;
    plain.insert(plain.end(), {dir.File("doc.pdf"), dir.File("plain.txt")});
    ASSERT_EQ(RunExtraction(plain), TXT_EXIT_OK) << c.what;
    std::vector<std::string> html = c.options;
    // No output path is given, so the HTML goes to doc.html, named after the PDF.
    html.insert(html.end(), {"-htmlmeta", dir.File("doc.pdf")});
    ASSERT_EQ(RunExtraction(html), TXT_EXIT_OK) << c.what;

    // The body is built from the plain run's own output, so this checks the head, the wrapping and
    // the escaping, not the extraction itself.
    EXPECT_EQ(ReadFileBytes(dir.File("doc.html")), "<html>\n<head>\n" + c.head + "</head>\n<body>\n<pre>\n" +
                                                       Escaped(ReadFileBytes(dir.File("plain.txt"))) +
                                                       "</pre>\n</body>\n</html>\n")
        << c.what;
  }
}

}  // namespace
}  // namespace textengine
