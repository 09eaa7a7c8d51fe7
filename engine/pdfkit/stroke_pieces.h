// Cutting a path to be stroked with a dash pattern into pieces that can be stroked one
// after another with the same pattern and phase.
#pragma once

#include <functional>
#include <memory>

class GfxPath;
class GfxState;

namespace pdfkit {

// Device length of one cycle of the state's dash pattern as poppler lays it (a pattern of
// odd length swaps on and off at each pass, so its cycle is two passes), and the dashes
// in a cycle; a cycle of 0 for no pattern, or one poppler draws as nothing.
struct DashCycle {
  double length = 0;
  double dashes = 0;
};
DashCycle DeviceDashCycle(GfxState& state);

// Length in device space (through the state's transformation) of `path`, curves counted
// by their control polygons: never less than the length poppler measures for its dashes.
double DeviceLength(const GfxState& state, const GfxPath& path);

// Cuts `path` (user space, as in `state`) into open paths of straight segments and hands
// each to `stroke` in order; it returns false to end the walk (then so does this
// function, else true). Each subpath is cut every `pieceLength` device units from its
// start, its last piece shorter. A dash pattern restarts at each subpath, so where
// `pieceLength` is a whole number of the pattern's cycles every piece begins at the
// pattern's phase, and stroking the pieces one by one lays the same dashes as stroking
// the whole. Curves become segments of at most about a quarter pixel's error.
bool ForEachStrokePiece(const GfxState& state, const GfxPath& path, double pieceLength,
                        const std::function<bool(std::unique_ptr<GfxPath>)>& stroke);

}  // namespace pdfkit
