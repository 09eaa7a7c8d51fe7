// Fuzz target: the custom page-range text. The first two bytes give the page count
// (1..65536), the third whether duplicates are kept, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/page_range_parser.h"
#include "fuzz_check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int pageCount = 1 + (data[0] | (data[1] << 8));
  const bool keepDuplicates = (data[2] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);  // cut at a NUL by Parse

  engine::CPageRangeParser parser;
  const bool parsed = parser.Parse(text.c_str(), pageCount, keepDuplicates);
  if (!parsed) {
    Check(!parser.Message().empty());
    Check(parser.Message().size() <= engine::CPageRangeParser::kMaxMessageLength);
    Check(parser.GetNextPage() == 0);
    return 0;
  }
  // Every page yielded lies in the document, GetCount says how many there are, and
  // without duplicates no page comes twice.
  std::vector<bool> seen(size_t(pageCount) + 1, false);
  int yielded = 0;
  for (int page = parser.GetNextPage(); page != 0; page = parser.GetNextPage()) {
    Check(page >= 1 && page <= pageCount);
    Check(keepDuplicates || !seen[size_t(page)]);
    seen[size_t(page)] = true;
    ++yielded;
  }
  Check(yielded == parser.GetCount());
  Check(parser.GetNextPage() == 0);
  return 0;
}
