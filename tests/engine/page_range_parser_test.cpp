/*
 * Checks the page-range parser. Parse turns comma-separated "n", "a-b", "-b" and "a-" tokens into
 * pages clamped to 1..pageCount, and can drop repeats so each page keeps its first place. GetCount
 * gives the total, and GetNextPage yields the pages in order and then 0. A failed Parse leaves a
 * message quoting the offending text and nothing to read. The large-count tests check that huge
 * page counts are handled without expanding every page, and that the count stops at INT_MAX.
 */
#include "engine/page_range_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace engine {
namespace {

// Pages are numbered from 1, so 0 marks the end and the loop stops there.
std::vector<int> ReadAll(CPageRangeParser& parser) {
  std::vector<int> pages;
  for (int page = parser.GetNextPage(); page != 0; page = parser.GetNextPage()) pages.push_back(page);
  return pages;
}

struct ValidCase {
  const char* text;
  int pageCount;
  bool keepDuplicates;
  std::vector<int> pages;
};

TEST(PageRangeParser, ExpandsValidTexts) {
  // 24 spaces, "7" and 26 spaces make 51 characters, the longest token accepted. The spaces are
  // trimmed and it yields page 7.
  const std::string token51 = std::string(24, ' ') + "7" + std::string(26, ' ');
  // Keeping duplicates, the first case gives 1, 3 and 8-10, then 1-3 for "-3" and 5-12 for "5-".
  // Dropping them puts 2 after 10 and leaves only 5, 6, 7, 11 and 12 to follow. Numbers clamp to
  // 1..12: 0 becomes 1, and 25 and overflowing digits become 12. A reversed range such as 9-3
  // yields nothing, and empty tokens between commas are skipped.
  const ValidCase cases[] = {
      {"1,3,8-10,-3,5-", 12, true, {1, 3, 8, 9, 10, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"1,3,8-10,-3,5-", 12, false, {1, 3, 8, 9, 10, 2, 5, 6, 7, 11, 12}},
      {" 7 ", 12, true, {7}},
      {"0", 12, true, {1}},
      {"25", 12, true, {12}},
      {"20-", 12, true, {12}},
      {"0-0", 12, true, {1}},
      {"-0", 12, true, {1}},
      {"9-3", 12, true, {}},
      {"9-3,2", 12, true, {2}},
      {"1,,2", 12, true, {1, 2}},
      {",,4,", 12, true, {4}},
      {token51.c_str(), 12, true, {7}},
      {"99999999999999999999", 12, true, {12}},
      {"3-99999999999999999999", 5, true, {3, 4, 5}},
      {"3,1-4,3", 5, false, {3, 1, 2, 4}},
  };
  for (const ValidCase& c : cases) {
    CPageRangeParser parser;
    ASSERT_TRUE(parser.Parse(c.text, c.pageCount, c.keepDuplicates)) << '"' << c.text << '"';
    EXPECT_EQ(parser.GetCount(), int(c.pages.size())) << c.text;
    EXPECT_EQ(ReadAll(parser), c.pages) << c.text;
    EXPECT_EQ(parser.GetNextPage(), 0) << "read past the end: " << c.text;
  }
}

TEST(PageRangeParser, RefusesInvalidTextsWithTheExactMessage) {
  // This token is one character over the limit, and the refusal quotes it with its spaces. The "
  // 2- 4 " case shows that a shorter bad token is quoted trimmed.
  const std::string token52 = std::string(25, ' ') + "7" + std::string(26, ' ');
  struct Case {
    const char* text;
    std::string message;
  };
  // A token of only spaces, as in "1, ,2", is an error quoting an empty token, unlike the skipped
  // empty token in "1,,2". A text with no tokens at all, such as ",,,", is quoted whole.
  const Case cases[] = {
      {nullptr, "Invalid custom pages range!"},
      {"", "Invalid custom pages range!"},
      {",,,", "Analysis syntax error,near by ',,,'"},
      {"3-5-7", "Analysis syntax error,near by '3-5-7'"},
      {"-", "Analysis syntax error,near by '-'"},
      {"1,-,3", "Analysis syntax error,near by '-'"},
      {" 2- 4 ", "Analysis syntax error,near by '2- 4'"},
      {"4a", "Analysis syntax error,near by '4a'"},
      {"+4", "Analysis syntax error,near by '+4'"},
      {"1, ,2", "Analysis syntax error,near by ''"},
      {"--5", "Analysis syntax error,near by '--5'"},
      {"5--", "Analysis syntax error,near by '5--'"},
      {token52.c_str(), "Analysis syntax error,near by '" + token52 + "'"},
  };
  for (const Case& c : cases) {
    CPageRangeParser parser;
    EXPECT_FALSE(parser.Parse(c.text, 12, true)) << (c.text ? c.text : "(null)");
    EXPECT_EQ(parser.Message(), c.message);
    EXPECT_EQ(parser.GetCount(), 0);
    EXPECT_EQ(parser.GetNextPage(), 0);
  }
}

TEST(PageRangeParser, CutsALongMessageTo255Characters) {
  // Only a token-less text can be longer than a token: commas only.
  const std::string commas(300, ',');
  CPageRangeParser parser;
  ASSERT_FALSE(parser.Parse(commas.c_str(), 12, true));
  EXPECT_EQ(parser.Message().size(), 255u);
  // The message is the prefix plus the whole text, cut at 255 characters, so the closing quote is
  // lost.
  EXPECT_EQ(parser.Message(), ("Analysis syntax error,near by '" + commas).substr(0, 255));
}

TEST(PageRangeParser, ReadsNothingBeforeParsing) {
  CPageRangeParser parser;
  EXPECT_EQ(parser.GetCount(), 0);
  EXPECT_EQ(parser.GetNextPage(), 0);
}

// Duplicate removal over a long document: many overlapping whole-document ranges
// must not take time quadratic in the page count.
TEST(PageRangeParser, RemovesDuplicatesOfAHundredThousandPages) {
  std::string text = "1-";
  // Each round adds "-100000" (every page) and "50000-" (half of them). That makes 41 ranges and
  // about three million pages before removal, all collapsing to 1..100000.
  for (int i = 0; i < 20; ++i) text += ",-100000,50000-";
  CPageRangeParser parser;
  ASSERT_TRUE(parser.Parse(text.c_str(), 100000, false));
  ASSERT_EQ(parser.GetCount(), 100000);
  const std::vector<int> pages = ReadAll(parser);
  ASSERT_EQ(pages.size(), 100000u);
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(pages[size_t(i)], i + 1);
}

// A document may claim any page count: what the parser holds does not grow with it, and
// duplicates still come out in their first places.
TEST(PageRangeParser, EnormousPageCountsKeepRunsNotPages) {
  struct Case {
    const char* text;
    bool keepDuplicates;
    int count;
    std::vector<int> head;  // the first pages yielded
  };
  // In "5,3-7,1-" without duplicates, 5 keeps its place, 3-7 yields 3, 4, 6 and 7, and 1- goes on
  // with 1, 2 and 8. The last case yields INT_MAX and then 2147483640 to 2147483646, eight pages
  // in all.
  const Case cases[] = {
      {"1-", true, INT_MAX, {1, 2, 3}},
      {"5,1-,1-", true, INT_MAX, {5, 1, 2}},  // more than INT_MAX pages: the count stops there
      {"5,3-7,1-", false, INT_MAX, {5, 3, 4, 6, 7, 1, 2, 8}},
      {"2147483647,2147483640-", false, 8, {INT_MAX, 2147483640, 2147483641}},
  };
  for (const Case& c : cases) {
    CPageRangeParser parser;
    ASSERT_TRUE(parser.Parse(c.text, INT_MAX, c.keepDuplicates)) << c.text;
    EXPECT_EQ(parser.GetCount(), c.count) << c.text;
    std::vector<int> head;
    // Only the head is read, since draining INT_MAX pages is impractical.
    for (size_t i = 0; i < c.head.size(); ++i) head.push_back(parser.GetNextPage());
    EXPECT_EQ(head, c.head) << c.text;
  }
}

TEST(PageRangeParser, DuplicatesLeaveEveryFirstPlaceInAnyOrderOfRanges) {
  // Checked against a plain one-entry-a-page expansion over many small overlapping texts.
  const char* texts[] = {"3-5,1-4,2,6-,4-8,1", "9-3,2-2,2,10-12,1-20", "-3,5-,4,2-6,7-9,1-"};
  for (const char* text : texts) {
    for (bool keep : {true, false}) {
      CPageRangeParser parser;
      ASSERT_TRUE(parser.Parse(text, 15, keep));
      std::vector<int> expected;
      // The table is indexed by page number, so 16 entries cover pages 1 to 15 with slot 0 unused.
      std::vector<bool> seen(16, false);
      // The reference is the keep-duplicates expansion filtered by the seen table. Removal must
      // match it whatever the order of the ranges.
      CPageRangeParser all;
      ASSERT_TRUE(all.Parse(text, 15, true));
      for (int page : ReadAll(all)) {
        if (keep || !seen[size_t(page)]) expected.push_back(page);
        seen[size_t(page)] = true;
      }
      EXPECT_EQ(ReadAll(parser), expected) << text << (keep ? " keeping" : " removing") << " duplicates";
    }
  }
}

}  // namespace
}  // namespace engine
