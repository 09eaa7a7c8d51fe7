// The check of a fuzz target: a broken rule ends the process, which libFuzzer reports as a
// finding and keeps the input for.
#pragma once

#include <cstdlib>

namespace fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fuzz
