// Shared use of poppler's process-wide set-up by both engines.
#pragma once

class GlobalParams;

namespace pdfkit {

// One user's hold on poppler's process-wide set-up (its globalParams, which every
// document, device and font of the kit reads). The first hold taken while none is alive
// creates and installs the set-up; the last one released deletes it. In between, every
// hold on every thread shares that one object: it is never freed or replaced while a hold
// is alive. Holds are counted under a lock, so they are taken and released on any thread.
// A hold also makes, under that lock, poppler's two colour profiles (sRGB and XYZ) unless
// an earlier one did: poppler would otherwise make them lazily for the whole process on the
// first page drawn, and two first pages on two threads would both make them.
//
// The set-up is the same for every user: the kit's messages are quiet (the engines report
// codes, never messages) and its base fonts are set up. A user may change afterwards only
// what no other user reads: the text encoding, read by text output alone, belongs to the
// text runs, of which one runs at a time.
//
// The constructor throws std::bad_alloc when the set-up cannot be made; nothing is
// installed then. The kit is built without exception cleanup: when memory runs out inside
// one of its calls, a lock of the set-up that the call took stays with the failing thread,
// and a call on another thread that needs the same lock then waits for ever.
class KitGlobalsHold {
 public:
  KitGlobalsHold();
  ~KitGlobalsHold();
  KitGlobalsHold(const KitGlobalsHold&) = delete;
  KitGlobalsHold& operator=(const KitGlobalsHold&) = delete;

  GlobalParams& params() const;

  // Records that a setter of the kit failed half-way and left a freed value in the set-up.
  // Such a set-up is never deleted: the last hold leaves it allocated and uninstalled, and
  // the next first hold makes a fresh one.
  void MarkDamaged();
  bool IsDamaged() const;
};

}  // namespace pdfkit
