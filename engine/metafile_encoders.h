// What the writer's metafile encoders compute besides the drawing itself.
#pragma once

#include "platform/metafile_recorder.h"
#include "platform/screen_metrics.h"

namespace engine {

// Frame of an enhanced metafile for a width x height picture drawn one pixel per
// reference-screen pixel, in 0.01 mm: right = trunc(width * mm * 100 / pixels), alike
// for the bottom.
platform::MetaRect EnhancedMetafileFrame(int width, int height, const platform::ScreenMetrics& screen);

}  // namespace engine
