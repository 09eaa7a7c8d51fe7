#include "app/convert_app.h"

#include "app/convert_dlg.h"
#include "platform/single_instance.h"
#include "platform/special_folders.h"

#include "platform/screen_metrics.h"

#include <QApplication>
#include <QScreen>

namespace app {

int CConvertApp::Run(int argc, char** argv) {
  // The lock is named after the executable and held until the process ends, so copies
  // under other names run side by side. A lock that cannot be taken at all does not keep
  // the program from running. Claimed before any window system connection, so a second
  // copy ends at once.
  if (platform::ClaimSingleInstance(platform::ExecutableBaseName()) ==
      platform::InstanceClaim::kAlreadyRunning)
    return 0;
  QApplication application(argc, argv);
  RecordScreenMetrics();
  InitInstance();
  return 0;
}

void CConvertApp::RecordScreenMetrics() {
  // Enhanced metafiles take their frame from the screen's pixel and millimetre size.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  platform::ScreenMetrics metrics;
  const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
  metrics.widthPixels = pixels.width();
  metrics.heightPixels = pixels.height();
  metrics.widthMillimetres = static_cast<int>(screen->physicalSize().width() + 0.5);
  metrics.heightMillimetres = static_cast<int>(screen->physicalSize().height() + 0.5);
  platform::SetScreenMetrics(metrics);
}

bool CConvertApp::InitInstance() {
  CConvertDlg dialog(nullptr);
  dialog.DoModal();
  return false;
}

}  // namespace app
