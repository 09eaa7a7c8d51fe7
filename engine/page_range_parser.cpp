#include "engine/page_range_parser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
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
  // The pages are kept as runs, never one entry a page: a document may claim any page count.
  runs_.clear();
  for (const PageRangeToken& token : tokens_) {
    if (token.lastPage >= token.firstPage) runs_.push_back({token.firstPage, token.lastPage});
  }
  Rewind();
}

// Keeps the first occurrence of every page: each run loses the pages that earlier runs
// hold, and what is left of it stays in place, in ascending order. The cost grows with
// the number of runs, never with the pages.
void CPageRangeParser::RemoveDuplicates() {
  std::map<int, int> covered;  // first page -> last page of disjoint stretches yielded so far
  std::vector<PageRun> kept;
  for (const PageRun& run : runs_) {
    int64_t next = run.first;  // the first page of the run not yet looked at
    auto it = covered.upper_bound(run.first);
    if (it != covered.begin() && std::prev(it)->second >= run.first) --it;
    for (; it != covered.end() && it->first <= run.last && next <= run.last; ++it) {
      if (it->first > next) kept.push_back({int(next), it->first - 1});
      next = std::max<int64_t>(next, int64_t(it->second) + 1);
    }
    if (next <= run.last) kept.push_back({int(next), run.last});
    // Merge the run into the covered stretches, joining those it overlaps or touches.
    int first = run.first;
    int last = run.last;
    auto merge = covered.upper_bound(first);
    if (merge != covered.begin() && int64_t(std::prev(merge)->second) + 1 >= first) --merge;
    while (merge != covered.end() && int64_t(merge->first) <= int64_t(last) + 1) {
      first = std::min(first, merge->first);
      last = std::max(last, merge->second);
      merge = covered.erase(merge);
    }
    covered.emplace(first, last);
  }
  runs_ = std::move(kept);
  Rewind();
}

void CPageRangeParser::Rewind() {
  int64_t total = 0;
  for (const PageRun& run : runs_) total += int64_t(run.last) - run.first + 1;
  count_ = int(std::min<int64_t>(total, INT_MAX));
  runIndex_ = 0;
  nextPage_ = runs_.empty() ? 0 : runs_.front().first;
  yielded_ = 0;
}

int CPageRangeParser::GetNextPage() {
  if (yielded_ >= count_ || runIndex_ >= runs_.size()) return 0;
  const int page = int(nextPage_);
  ++yielded_;
  if (nextPage_ < runs_[runIndex_].last) {
    ++nextPage_;
  } else if (++runIndex_ < runs_.size()) {
    nextPage_ = runs_[runIndex_].first;
  }
  return page;
}

}  // namespace engine
