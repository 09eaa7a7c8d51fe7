/*
 * Applies option calls to a TxtJob and turns the job into the driver's argument list. Text options
 * each map to one optional string; the page-out and cancel options keep `a` as an address; the
 * integer options must fit an int before narrowing. Building the arguments only reads the job, so
 * it can run repeatedly.
 */
#include "textengine/text_job.h"

#include <climits>

namespace textengine {
namespace {

std::optional<std::string>* TextField(TxtJob& job, int id) {
  switch (id) {
    case TXT_OPT_INPUT_FILE:
      return &job.inputPath;
    case TXT_OPT_OUTPUT_FILE:
      return &job.outputPath;
    case TXT_OPT_OWNER_PASSWORD:
      return &job.ownerPassword;
    case TXT_OPT_USER_PASSWORD:
      return &job.userPassword;
    default:
      return nullptr;
  }
}

bool FitsInt(intptr_t value) { return value >= INT_MIN && value <= INT_MAX; }

}  // namespace

bool SetJobOption(TxtJob& job, int id, const char* text, intptr_t a, int b) {
  if (std::optional<std::string>* field = TextField(job, id)) {
    if (!text || !*text) return false;
    *field = std::string(text);  // copy first: a failed copy leaves the field as it was
    return true;
  }
  if (id == TXT_OPT_PAGE_OUT) {
    job.pageNumberOut = reinterpret_cast<int*>(a);
    return true;
  }
  if (id == TXT_OPT_CANCEL_QUERY) {
    job.cancelQuery = reinterpret_cast<int (*)()>(a);
    return true;
  }
  // The integer ids are consecutive (3325 to 3327), so this range check refuses every other id,
  // and only then is `a` narrowed.
  if (id < TXT_OPT_PAGE_RANGE || id > TXT_OPT_PAGE_BREAKS || !FitsInt(a)) return false;
  const int value = static_cast<int>(a);
  switch (id) {
    case TXT_OPT_PAGE_RANGE:
      if (value > 0) job.firstPage = value;
      if (b > 0) job.lastPage = b;
      // Raising the last page keeps the invariant: a range of (5, 3) becomes 5 to 5. A last page
      // of 0 stays unset, and non-positive values leave each field as it was.
      if (job.lastPage > 0 && job.lastPage < job.firstPage) job.lastPage = job.firstPage;
      break;
    case TXT_OPT_MODE:
      // Other values are taken and change nothing.
      if (value == TXT_MODE_LAYOUT || value == TXT_MODE_PLAIN || value == TXT_MODE_RAW) {
        job.layout = value == TXT_MODE_LAYOUT;
        job.raw = value == TXT_MODE_RAW;
      }
      break;
    case TXT_OPT_PAGE_BREAKS:
      job.noPageBreaks = value == 0;
      break;
  }
  return true;
}

std::vector<std::string> BuildDriverArguments(const TxtJob& job) {
  // Missing paths become empty entries, so the two positions stay fixed.
  std::vector<std::string> args = {"", job.inputPath.value_or(""), job.outputPath.value_or("")};
  auto add = [&args](const char* option, const std::string& value) {
    args.push_back(option);
    args.push_back(value);
  };
  // Unset pages (0) add no flag, leaving the driver's default range.
  if (job.firstPage >= 1) add("-f", std::to_string(job.firstPage));
  if (job.lastPage >= 1) add("-l", std::to_string(job.lastPage));
  if (job.ownerPassword) add("-opw", *job.ownerPassword);
  if (job.userPassword) add("-upw", *job.userPassword);
  if (job.layout) args.push_back("-layout");
  if (job.raw) args.push_back("-raw");
  if (job.noPageBreaks) args.push_back("-nopgbrk");
  return args;
}

}  // namespace textengine
