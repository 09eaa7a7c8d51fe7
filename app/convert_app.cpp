#include "app/convert_app.h"

#include "app/convert_dlg.h"
#include "platform/single_instance.h"
#include "platform/special_folders.h"
#include "platform/staged_file.h"

#include "platform/screen_metrics.h"

#include <QApplication>
#include <QScreen>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace app {
namespace {

// Qt's diagnostics are for developers; the program writes nothing to the console. A fatal
// error (no display to show the window on) ends the process, so its reason is still said.
void DropQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int CConvertApp::Run(int argc, char** argv) {
  qInstallMessageHandler(DropQtMessage);
  // The lock is named after the executable and held until the process ends, so copies
  // under other names run side by side. A lock that cannot be taken at all does not keep
  // the program from running. Claimed before any window system connection, so a second
  // copy ends at once.
  if (platform::ClaimSingleInstance(platform::ExecutableBaseName()) ==
      platform::InstanceClaim::kAlreadyRunning)
    return 0;
  // The program takes no command-line arguments, and Qt's own (-reverse, -style,
  // -platform, ...) must not change it either, so Qt sees only the program's name. The
  // window system is still chosen through QT_QPA_PLATFORM.
  static char fallback_name[] = "fenwolde";
  char* qt_argv[] = {argc > 0 && argv[0] ? argv[0] : fallback_name, nullptr};
  int qt_argc = 1;
  QApplication application(qt_argc, qt_argv);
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
  // Closed while a stopped page still draws on the worker (a single drawing operation
  // can take minutes): nothing of that page is kept, its temporary file included, and
  // waiting for it would keep the program alive unseen, so the process ends here.
  if (dialog.IsWorkerRunning()) {
    platform::RemoveStagedFilesBeforeExit();
    std::_Exit(0);
  }
  return false;
}

}  // namespace app
