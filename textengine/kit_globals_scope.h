// Installs a configuration of the PDF kit's own for the length of one text run.
#pragma once

#include <memory>
#include <string>

class GlobalParams;

namespace textengine {

// Creates the kit's global configuration and installs it in the one process-wide place
// where the kit looks it up (poppler's globalParams). On destruction it deletes that
// configuration and puts back whatever was installed before (normally nothing), so no
// configuration of the run stays installed and one that an image renderer keeps is not
// lost. Not thread-safe: no other thread may use the kit while the object lives.
// Throws std::bad_alloc when memory runs out.
class KitGlobalsScope {
 public:
  KitGlobalsScope();
  ~KitGlobalsScope();
  KitGlobalsScope(const KitGlobalsScope&) = delete;
  KitGlobalsScope& operator=(const KitGlobalsScope&) = delete;

  GlobalParams& params();

  // Sets the configuration's text encoding when it differs from the current one.
  // The kit's setter frees the old name before it allocates the new one, so when that
  // allocation fails the configuration can no longer be deleted safely: it is then
  // left allocated (never deleted, no longer installed) and the failure passes on.
  void SetTextEncoding(const std::string& name);

 private:
  std::unique_ptr<GlobalParams> previous_;
};

}  // namespace textengine
