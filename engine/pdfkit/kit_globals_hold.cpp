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

// What poppler makes lazily for the whole process on the drawing and text paths, made
// here under the hold's lock so that two first pages on two threads never both make it
// (and one frees what the other uses). The first GfxState of the process makes the
// colour profiles (sRGB and XYZ) that every later one shares; they live until the end.
void MakeProcessState() {
  static bool processStateMade = false;  // under the hold's lock
  if (processStateMade) return;
  const PDFRectangle box(0, 0, 1, 1);
  const GfxState state(72, 72, &box, 0, false);
  processStateMade = true;
}

// Marked without the lock: the kit may still own one of its locks when its setter failed
// (it is built without exception cleanup), and the hold's lock is never taken inside it.
std::atomic<bool> damaged{false};

}  // namespace

KitGlobalsHold::KitGlobalsHold() {
  std::lock_guard lock(HoldLock());
  if (holds == 0) {
    MakeProcessState();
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
