// Turns a custom page-range text such as "1,3,8-10,-3,5-" into an ordered list of pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One parser per document: Parse once, then read the pages with GetNextPage.
//
// The text is a comma-separated list of tokens, each one of
//   N     the single page N
//   -N    pages 1 to N
//   N-    pages N to the last page
//   N-M   pages N to M (nothing when M < N)
// with blanks allowed around a token. Numbers above the page count become the page count,
// and 0 becomes 1. Owns everything it holds; one thread at a time.
class CPageRangeParser {
 public:
  // Longest token accepted, counted before blanks are trimmed.
  static constexpr size_t kMaxTokenLength = 51;
  // Longest message kept; a longer one is cut.
  static constexpr size_t kMaxMessageLength = 255;

  // Parses text (not modified) for a document of pageCount pages. With keepDuplicates
  // false a page that occurs again later is yielded only at its first place.
  // Returns false for a null or empty text, a text without tokens, or a token that is
  // too long or of none of the four forms; Message() then says why and no page is yielded.
  bool Parse(const char* text, int pageCount, bool keepDuplicates);

  // The next page (1 or more), or 0 when none is left.
  int GetNextPage();
  // How many pages GetNextPage yields in all (at most INT_MAX). Memory does not grow with
  // the pages: ranges are kept as runs.
  int GetCount() const { return count_; }
  // The reason of the last failed Parse; empty before one.
  const std::string& Message() const { return message_; }

 private:
  enum class TokenKind { SinglePage = 1, UpToPage = 2, FromPage = 3, PageSpan = 4 };
  struct PageRangeToken {
    std::string text;
    TokenKind kind = TokenKind::SinglePage;
    int firstPage = 0;
    int lastPage = 0;
  };

  static bool ParseToken(PageRangeToken& token, int pageCount);
  void SetSyntaxError(const std::string& text);
  void ExpandRanges();
  void RemoveDuplicates();
  // Counts the runs' pages and starts reading at the first.
  void Rewind();

  // A stretch of pages first..last (first <= last), yielded in ascending order.
  struct PageRun {
    int first;
    int last;
  };
  std::vector<PageRun> runs_;
  int count_ = 0;
  size_t runIndex_ = 0;
  int64_t nextPage_ = 0;
  int yielded_ = 0;
  std::string message_;
  std::vector<PageRangeToken> tokens_;
};

}  // namespace engine
