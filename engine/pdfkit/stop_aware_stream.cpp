/*
 * Lets reading a page's contents end once an abort check says stop. StopAwareContents wraps a
 * content stream, or each stream of an all-stream array, in a StopAwareStream, which counts the
 * bytes taken and asks the check every kCheckInterval bytes.
 */
#include "engine/pdfkit/stop_aware_stream.h"

#include <utility>

#include "Array.h"

namespace pdfkit {

StopAwareStream::StopAwareStream(Object source, AbortCheck abortCheck, void* abortData)
    : source_(std::move(source)), str_(source_.getStream()), abortCheck_(abortCheck), abortData_(abortData) {}

bool StopAwareStream::Stopped(int bytes) {
  if (stopped_) return true;
  sinceCheck_ += bytes;
  // One getChars of 10000 bytes passes 4096 at once, so the check is asked before those bytes are
  // read; the counter then restarts at zero, not at the surplus.
  if (sinceCheck_ >= kCheckInterval) {
    sinceCheck_ = 0;
    stopped_ = abortCheck_(abortData_);
  }
  return stopped_;
}

int StopAwareStream::getChar() { return Stopped(1) ? EOF : str_->getChar(); }

// Peeking takes no bytes, so it counts none towards the next check.
int StopAwareStream::lookChar() { return stopped_ ? EOF : str_->lookChar(); }

int StopAwareStream::getChars(int nChars, unsigned char* buffer) {
  if (Stopped(nChars)) return 0;
  return str_->doGetChars(nChars, buffer);
}

Object StopAwareContents(Object contents, XRef* xref, AbortCheck abortCheck, void* abortData) {
  // Without a check, nothing is wrapped.
  if (abortCheck == nullptr) return contents;
  if (contents.isStream())
    return Object(static_cast<Stream*>(new StopAwareStream(std::move(contents), abortCheck, abortData)));
  if (!contents.isArray()) return contents;
  // poppler draws nothing for an array holding anything but streams; it gets it as it is.
  for (int i = 0; i < contents.arrayGetLength(); ++i)
    if (!contents.arrayGet(i).isStream()) return contents;
  auto* streams = new Array(xref);
  for (int i = 0; i < contents.arrayGetLength(); ++i)
    streams->add(
        Object(static_cast<Stream*>(new StopAwareStream(contents.arrayGet(i), abortCheck, abortData))));
  return Object(streams);
}

}  // namespace pdfkit
