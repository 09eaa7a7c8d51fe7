/*
 * Measures and cuts paths in device space so that a dashed stroke can be drawn piece by piece.
 * Lengths are taken after state.transform, so cuts fall every so many pixels while the points
 * handed on stay in user space. ForEachStrokePiece flattens curves through ForEachSegment and
 * gives each finished piece to a callback that can end the walk.
 */
#include "engine/pdfkit/stroke_pieces.h"

#include <algorithm>
#include <cmath>

#include "GfxState.h"

namespace pdfkit {
namespace {

struct Point {
  double x;
  double y;
};

Point Device(const GfxState& state, Point p) {
  Point d{};
  state.transform(p.x, p.y, &d.x, &d.y);
  return d;
}

double DeviceDistance(const GfxState& state, Point a, Point b) {
  const Point da = Device(state, a);
  const Point db = Device(state, b);
  return std::hypot(db.x - da.x, db.y - da.y);
}

Point At(const GfxSubpath& subpath, int i) { return {subpath.getX(i), subpath.getY(i)}; }

// Calls `line` for each straight segment of `subpath` in order, a curve cut into
// segments evenly in its parameter.
template <typename LineFn>
bool ForEachSegment(const GfxState& state, const GfxSubpath& subpath, LineFn&& line) {
  const int n = subpath.getNumPoints();
  Point from = At(subpath, 0);
  for (int i = 1; i < n;) {
    // A curve flag without two more points after it is drawn as a straight segment to that point.
    if (subpath.getCurve(i) && i + 2 < n) {
      const Point c1 = At(subpath, i);
      const Point c2 = At(subpath, i + 1);
      const Point to = At(subpath, i + 2);
      // A cubic's chord error with k even steps is at most about polygon / (k * k) * 0.75.
      const double polygon =
          DeviceDistance(state, from, c1) + DeviceDistance(state, c1, c2) + DeviceDistance(state, c2, to);
      // With k steps the error is about 0.75 * polygon / k², so k = sqrt(3 * polygon) keeps it
      // near a quarter pixel: a control polygon of 300 device units gives 30 steps. The clamp
      // gives a curve of no length one step and caps a huge one at 1024.
      const int steps = static_cast<int>(std::clamp(std::ceil(std::sqrt(3 * polygon)), 1.0, 1024.0));
      for (int k = 1; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        // The last step lands exactly on the endpoint, so rounding in the weights leaves no gap
        // before the next segment.
        const Point p = k == steps ? to
                                   : Point{a * from.x + b * c1.x + c * c2.x + d * to.x,
                                           a * from.y + b * c1.y + c * c2.y + d * to.y};
        if (!line(from, p)) return false;
        from = p;
      }
      i += 3;
    } else {
      const Point to = At(subpath, i);
      if (!line(from, to)) return false;
      from = to;
      ++i;
    }
  }
  return true;
}

}  // namespace

DashCycle DeviceDashCycle(GfxState& state) {
  double phase = 0;
  const std::vector<double>& dash = state.getLineDash(&phase);
  DashCycle cycle;
  // Negative lengths count as 0. Example: dash [3 1] under a scale of 2 gives a cycle of 8 device
  // units holding (2 + 1) / 2 = 1 dash.
  for (const double length : dash) cycle.length += std::max(0.0, state.transformWidth(length));
  const double passes = dash.size() % 2 != 0 ? 2 : 1;
  cycle.length *= passes;
  cycle.dashes = static_cast<double>((dash.size() + 1) / 2) * passes;
  // The negated test also catches NaN, so a zero, NaN or infinite cycle gives the empty one.
  if (!(cycle.length > 0) || !std::isfinite(cycle.length)) return {};
  return cycle;
}

double DeviceLength(const GfxState& state, const GfxPath& path) {
  double length = 0;
  for (int s = 0; s < path.getNumSubpaths(); ++s) {
    const GfxSubpath& subpath = *path.getSubpath(s);
    for (int i = 1; i < subpath.getNumPoints(); ++i)
      length += DeviceDistance(state, At(subpath, i - 1), At(subpath, i));
  }
  return length;
}

bool ForEachStrokePiece(const GfxState& state, const GfxPath& path, double pieceLength,
                        const std::function<bool(std::unique_ptr<GfxPath>)>& stroke) {
  for (int s = 0; s < path.getNumSubpaths(); ++s) {
    const GfxSubpath& subpath = *path.getSubpath(s);
    if (subpath.getNumPoints() < 2) continue;  // nothing of it is dashed
    auto piece = std::make_unique<GfxPath>();
    piece->moveTo(subpath.getX(0), subpath.getY(0));
    double used = 0;  // device length in `piece`
    const bool walked = ForEachSegment(state, subpath, [&](Point from, Point to) {
      const double length = DeviceDistance(state, from, to);
      double done = 0;
      // Cuts while what is left of the segment exceeds the room left in the piece. Example:
      // pieceLength 10, used 7, a segment of 8: the cut falls 3 in (t = 3/8), that piece is
      // stroked, and the other 5 start a new one. A segment of length 0 never enters the loop, so
      // t never divides by zero; pieceLength must be positive, or done never advances.
      while (length - done > pieceLength - used) {
        done += pieceLength - used;
        const double t = done / length;
        const Point cut{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
        piece->lineTo(cut.x, cut.y);
        if (!stroke(std::move(piece))) return false;
        piece = std::make_unique<GfxPath>();
        piece->moveTo(cut.x, cut.y);
        used = 0;
      }
      piece->lineTo(to.x, to.y);
      used += length - done;
      return true;
    });
    if (!walked) return false;
    // A last piece of no length would be drawn as a dot: the whole was not.
    if (used > 0 && !stroke(std::move(piece))) return false;
  }
  return true;
}

}  // namespace pdfkit
