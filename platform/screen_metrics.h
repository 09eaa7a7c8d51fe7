// The screen's size in pixels and millimetres, as the metafile writer needs it for
// the frame of an enhanced metafile.
#pragma once

namespace platform {

struct ScreenMetrics {
  int widthPixels = 1920;       // HORZRES
  int heightPixels = 1080;      // VERTRES
  int widthMillimetres = 508;   // HORZSIZE
  int heightMillimetres = 286;  // VERTSIZE
  friend bool operator==(const ScreenMetrics&, const ScreenMetrics&) = default;
};

// The metrics last given to SetScreenMetrics; without a display (nothing set) a
// 96-dpi reference screen of 1920 x 1080 pixels and 508 x 286 mm. Any thread.
ScreenMetrics GetScreenMetrics();

// Records the real screen's metrics (the desktop program does so at start-up). Values
// of 0 or less in any field restore the reference screen. Any thread.
void SetScreenMetrics(const ScreenMetrics& metrics);

}  // namespace platform
