// The PDF kit's shared set-up, held for the length of one text run.
#pragma once

#include <string>

#include "engine/pdfkit/kit_globals_hold.h"

class UnicodeMap;

namespace textengine {

// Holds the kit's process-wide set-up (pdfkit::KitGlobalsHold) for one text run and sets
// the run's text encoding on it. The set-up is shared: image renderers alive on other
// threads keep using it during the run and after it, and it is never replaced while they
// do. The text encoding is the one setting a run changes, and only text output reads it,
// so it never reaches an image job; text runs must not overlap each other, since each
// sets it for its own output. Throws std::bad_alloc when the set-up cannot be made.
class KitGlobalsScope {
 public:
  KitGlobalsScope() = default;
  KitGlobalsScope(const KitGlobalsScope&) = delete;
  KitGlobalsScope& operator=(const KitGlobalsScope&) = delete;

  // Sets the text encoding when it differs from the current one. The kit's setter frees
  // the old name before it allocates the new one, so when that allocation fails the
  // set-up is marked damaged (never deleted, see KitGlobalsHold) and the failure passes
  // on. On a damaged set-up nothing is set.
  void SetTextEncoding(const std::string& name);

  // The map of the current text encoding; null for an unknown name or a damaged set-up,
  // whose text output cannot run.
  const UnicodeMap* TextEncoding();

 private:
  pdfkit::KitGlobalsHold hold_;
};

}  // namespace textengine
