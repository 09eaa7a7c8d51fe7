/*
 * Sets and reads the run's text encoding on the held kit set-up, bypassing it once marked damaged.
 */
#include "textengine/kit_globals_scope.h"

#include "GlobalParams.h"

namespace textengine {

void KitGlobalsScope::SetTextEncoding(const std::string& name) {
  // An unchanged name never reaches the kit's setter.
  if (hold_.IsDamaged() || hold_.params().getTextEncodingName() == name) return;
  try {
    hold_.params().setTextEncoding(name.c_str());
  } catch (...) {
    hold_.MarkDamaged();
    throw;
  }
}

const UnicodeMap* KitGlobalsScope::TextEncoding() {
  return hold_.IsDamaged() ? nullptr : hold_.params().getTextEncoding();
}

}  // namespace textengine
