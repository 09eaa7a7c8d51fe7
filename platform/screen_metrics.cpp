#include "platform/screen_metrics.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
ScreenMetrics g_metrics;  // the reference screen until a real one is recorded
}  // namespace

ScreenMetrics GetScreenMetrics() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_metrics;
}

void SetScreenMetrics(const ScreenMetrics& metrics) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const bool usable = metrics.widthPixels > 0 && metrics.heightPixels > 0 && metrics.widthMillimetres > 0 &&
                      metrics.heightMillimetres > 0;
  g_metrics = usable ? metrics : ScreenMetrics{};
}

}  // namespace platform
