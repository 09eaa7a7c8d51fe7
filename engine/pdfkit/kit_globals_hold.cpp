#include "engine/pdfkit/kit_globals_hold.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "GfxState.h"
#include "GlobalParams.h"
#include "Page.h"

namespace pdfkit {
namespace {

// The lock under which holds are counted and the set-up is made or deleted.
std::mutex& HoldLock() {
  static auto* lock = new std::mutex;  // never destroyed: a hold may be released as the process ends
  return *lock;
}

int holds = 0;

// Poppler's two colour profiles (sRGB and XYZ), which the first GfxState of the process
// makes and every later one shares until the process ends. Made here, under the hold's
// lock, so that two first pages on two threads never both make them (and one frees the
// one the other has begun to use). The XYZ one is made right after the sRGB one, and only
// the sRGB one can be seen. A first try that fails (memory ran out) leaves them to the
// pages as poppler would: every GfxState a page makes, on any thread and outside this
// lock, makes a missing one itself. Each hold taken tries again until the sRGB one exists.
void MakeColourProfiles() {
  static bool made = false;  // under the hold's lock
  if (made) return;
  const PDFRectangle box(0, 0, 1, 1);
  const GfxState state(72, 72, &box, 0, false);
  made = GfxState::sRGBProfile != nullptr;
}

// Marked without the lock: the kit may still own one of its locks when its setter failed
// (it is built without exception cleanup), and the hold's lock is never taken inside it.
std::atomic<bool> damaged{false};

}  // namespace

KitGlobalsHold::KitGlobalsHold() {
  std::lock_guard lock(HoldLock());
  MakeColourProfiles();
  if (holds == 0) {
    auto params = std::make_unique<GlobalParams>();
    params->setupBaseFonts(nullptr);
    params->setErrQuiet(true);
    globalParams = std::move(params);
    damaged = false;
  }
  ++holds;
}

KitGlobalsHold::~KitGlobalsHold() {
  std::lock_guard lock(HoldLock());
  if (--holds > 0) return;
  if (damaged) {
    // Deleting it would free the damaged value a second time.
    (void)globalParams.release();
  } else {
    globalParams.reset();
  }
}

GlobalParams& KitGlobalsHold::params() const { return *globalParams; }

void KitGlobalsHold::MarkDamaged() { damaged = true; }

bool KitGlobalsHold::IsDamaged() const { return damaged; }

}  // namespace pdfkit
