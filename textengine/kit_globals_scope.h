// Installs a configuration of the PDF kit's own for the length of one text run.
#pragma once

#include <memory>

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

 private:
  std::unique_ptr<GlobalParams> previous_;
};

}  // namespace textengine
