// The text conversion engine's interface: create a job, set its options by number,
// run it, free it. A run writes the text of a PDF document, or of a page range of it,
// to a text file.
//
// Nothing throws across these functions. A job is used by one thread at a time. Runs
// set the PDF kit's process-wide text encoding, so two runs must not overlap each other;
// the image engine may be used on another thread meanwhile.
#pragma once

#include <cstdint>

// The job record behind the handle; callers never see its fields.
struct TxtJob;

// Text modes (TXT_OPT_MODE).
inline constexpr int TXT_MODE_LAYOUT = 1;  // keep the physical layout; a new job's mode
inline constexpr int TXT_MODE_PLAIN = 2;   // reading order
inline constexpr int TXT_MODE_RAW = 3;     // content-stream order

// Option ids of TxtSetOption, with the argument each one reads.
inline constexpr int TXT_OPT_INPUT_FILE = 3321;   // text: the PDF file
inline constexpr int TXT_OPT_OUTPUT_FILE = 3322;  // text: the text file to write
// Passwords: up to 127 characters are used; UTF-8 also opens documents whose encryption
// takes Latin-1 (PDFDocEncoding) passwords.
inline constexpr int TXT_OPT_OWNER_PASSWORD = 3323;  // text
inline constexpr int TXT_OPT_USER_PASSWORD = 3324;   // text
inline constexpr int TXT_OPT_PAGE_RANGE = 3325;      // a = first page, b = last page (1-based)
inline constexpr int TXT_OPT_MODE = 3326;            // a = TXT_MODE_...
inline constexpr int TXT_OPT_PAGE_BREAKS = 3327;     // a = 0: no form feed after each page
inline constexpr int TXT_OPT_PAGE_OUT = 3328;        // a = address of the caller's int, or 0
// a = address of an int() asked every few drawing operations and before each page while the
// job runs, and once more right before the text file takes its name, or 0 for none.
// Answering 2 stops the run with TXT_EXIT_CANCELLED (the same answer as the image
// engine's IMG_OPT_CANCEL_QUERY, so one function serves both). Called on the running
// thread: it must only read a flag or the like.
inline constexpr int TXT_OPT_CANCEL_QUERY = 3392;

// Results of TxtRunJob.
inline constexpr int TXT_EXIT_OK = 0;         // the text file was written
inline constexpr int TXT_EXIT_OPEN = 1;       // the PDF did not open (missing, damaged, passwords refused)
inline constexpr int TXT_EXIT_OUTPUT = 2;     // the text file could not be written, or names the PDF itself
inline constexpr int TXT_EXIT_CANCELLED = 3;  // the cancel query stopped the run
inline constexpr int TXT_EXIT_ARGS = 99;      // bad options, no text encoding, or no job

extern "C" {

// A new job: layout mode, page breaks on, no paths, passwords, page range or page
// target. Returns null when memory runs out. The caller frees it with TxtFreeJob.
TxtJob* TxtCreateJob();

// Sets option `id` (TXT_OPT_...). Texts are copied; the job owns its copies. Integer
// options read `a` (and `b` for the page range); TXT_OPT_PAGE_OUT reads `a` as the
// address of the caller's int, which must stay valid while the job runs and receives
// each page's number as its extraction begins.
// TXT_OPT_CANCEL_QUERY likewise reads `a` as a function's address.
// Returns 1 when the option was taken, 0 when it was refused (null job, unknown id,
// null or empty text for a text option, an integer option's value outside the range
// of int); a refused call changes nothing.
int TxtSetOption(TxtJob* job, int id, const char* text, intptr_t a, int b);

// Runs the extraction the job describes and returns its TXT_EXIT_ code; TXT_EXIT_ARGS
// for a null job or one without an input or output path. The text is written under a
// temporary name in a private folder in the text file's folder and takes the text file's
// name only when the run ends with TXT_EXIT_OK; any other end removes the temporary file
// and leaves a file of that name as it was. Standard output ("-") and devices are written directly. The job is
// left unchanged and may be run again.
int TxtRunJob(TxtJob* job);

// Releases the job and its copies; null is ignored.
void TxtFreeJob(TxtJob* job);

// Non-zero when `job` is not null.
int TxtCheckJob(const TxtJob* job);

}  // extern "C"
