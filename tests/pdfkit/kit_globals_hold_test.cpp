#include "engine/pdfkit/kit_globals_hold.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "GfxState.h"

namespace pdfkit {
namespace {

// The first hold of a process makes poppler's colour profiles, which poppler would
// otherwise make on the first page drawn: two first pages on two threads would then both
// make them, and one free the one the other uses. Only the sRGB one can be seen. A fresh
// process, since any page drawn earlier in this one has made them already.
TEST(KitGlobalsHold, FirstHoldMakesPopplersColourProfiles) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (GfxState::sRGBProfile) {
          std::fputs("made before the first hold\n", stderr);
          std::_Exit(2);
        }
        bool whileHeld = false;
        {
          const KitGlobalsHold hold;
          whileHeld = GfxState::sRGBProfile != nullptr;
        }
        const bool afterwards = GfxState::sRGBProfile != nullptr;
        if (!whileHeld) std::fputs("not made by the first hold\n", stderr);
        if (!afterwards) std::fputs("gone with the last hold\n", stderr);
        std::_Exit(whileHeld && afterwards ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pdfkit
