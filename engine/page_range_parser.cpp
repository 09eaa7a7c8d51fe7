#include "engine/page_range_parser.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace engine {
namespace {

constexpr const char* kInvalidRangeMessage = "Invalid custom pages range!";

// Removes the space character (only that) from both ends.
std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The page a digit string names: values above pageCount become pageCount, then 0 becomes 1.
// A digit string of any length is allowed; one beyond any int simply exceeds the count.
int LimitedPage(std::string_view digits, int pageCount) {
  int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > pageCount) {
      value = pageCount;
      break;
    }
  }
  // Below 1 only for 0 (or a page count under 1, which no document has).
  return value < 1 ? 1 : int(value);
}

}  // namespace

bool CPageRangeParser::Parse(const char* text, int pageCount, bool keepDuplicates) {
  if (text == nullptr || *text == '\0') {
    message_ = kInvalidRangeMessage;
    return false;
  }
  // Tokens are the runs between commas; runs of commas give no empty tokens.
  const std::string_view whole(text);
  bool anyToken = false;
  size_t pos = 0;
  while (pos < whole.size()) {
    const size_t start = whole.find_first_not_of(',', pos);
    if (start == std::string_view::npos) break;
    size_t end = whole.find(',', start);
    if (end == std::string_view::npos) end = whole.size();
    pos = end;
    anyToken = true;

    const std::string_view raw = whole.substr(start, end - start);
    if (raw.size() > kMaxTokenLength) {
      SetSyntaxError(std::string(raw));
      return false;
    }
    PageRangeToken token;
    token.text = std::string(TrimSpaces(raw));
    if (!ParseToken(token, pageCount)) {
      SetSyntaxError(token.text);
      return false;
    }
    tokens_.push_back(std::move(token));
  }
  if (!anyToken) {
    SetSyntaxError(std::string(whole));
    return false;
  }
  ExpandRanges();
  if (!keepDuplicates) RemoveDuplicates();
  return true;
}

bool CPageRangeParser::ParseToken(PageRangeToken& token, int pageCount) {
  const std::string_view text = token.text;
  if (text.empty()) return false;
  if (IsAllDigits(text)) {
    token.kind = TokenKind::SinglePage;
    token.firstPage = token.lastPage = LimitedPage(text, pageCount);
    return true;
  }
  if (text.size() > 1 && text.front() == '-' && IsAllDigits(text.substr(1))) {
    token.kind = TokenKind::UpToPage;
    token.firstPage = 1;
    token.lastPage = LimitedPage(text.substr(1), pageCount);
    return true;
  }
  if (text.back() == '-' && IsAllDigits(text.substr(0, text.size() - 1))) {
    token.kind = TokenKind::FromPage;
    token.firstPage = LimitedPage(text.substr(0, text.size() - 1), pageCount);
    token.lastPage = pageCount;
    return true;
  }
  const size_t dash = text.find('-');
  if (dash != std::string_view::npos && dash != 0 && dash != text.size() - 1) {
    const std::string_view from = text.substr(0, dash);
    const std::string_view to = text.substr(dash + 1);
    if (IsAllDigits(from) && IsAllDigits(to)) {
      token.kind = TokenKind::PageSpan;
      token.firstPage = LimitedPage(from, pageCount);
      token.lastPage = LimitedPage(to, pageCount);
      return true;
    }
  }
  return false;
}

void CPageRangeParser::SetSyntaxError(const std::string& text) {
  message_ = "Analysis syntax error,near by '" + text + "'";
  if (message_.size() > kMaxMessageLength) message_.resize(kMaxMessageLength);
}

void CPageRangeParser::ExpandRanges() {
  size_t total = 0;
  for (const PageRangeToken& token : tokens_) {
    if (token.lastPage >= token.firstPage) total += size_t(token.lastPage - token.firstPage) + 1;
  }
  pages_.clear();
  pages_.reserve(total);
  for (const PageRangeToken& token : tokens_) {
    for (int64_t page = token.firstPage; page <= token.lastPage; ++page) pages_.push_back(int(page));
  }
  count_ = int(pages_.size());
  readPosition_ = 0;
}

// Keeps the first occurrence of every page. Pages are limited to 1..page count, so a
// table of seen pages makes this linear in the list's length.
void CPageRangeParser::RemoveDuplicates() {
  int highest = 0;
  for (int page : pages_) highest = std::max(highest, page);
  std::vector<bool> seen(size_t(highest) + 1, false);
  for (int& page : pages_) {
    if (seen[size_t(page)]) {
      page = kRemoved;
      --count_;
    } else {
      seen[size_t(page)] = true;
    }
  }
}

int CPageRangeParser::GetNextPage() {
  while (readPosition_ < pages_.size()) {
    const int page = pages_[readPosition_++];
    if (page > 0) return page;
  }
  return 0;
}

}  // namespace engine
