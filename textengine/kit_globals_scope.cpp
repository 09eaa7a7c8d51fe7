#include "textengine/kit_globals_scope.h"

#include "GlobalParams.h"

namespace textengine {

KitGlobalsScope::KitGlobalsScope() {
  auto own = std::make_unique<GlobalParams>();
  previous_ = std::move(globalParams);
  globalParams = std::move(own);
}

KitGlobalsScope::~KitGlobalsScope() { globalParams = std::move(previous_); }

GlobalParams& KitGlobalsScope::params() { return *globalParams; }

void KitGlobalsScope::SetTextEncoding(const std::string& name) {
  if (globalParams->getTextEncodingName() == name) return;
  try {
    globalParams->setTextEncoding(name.c_str());
  } catch (...) {
    (void)globalParams.release();
    throw;
  }
}

}  // namespace textengine
