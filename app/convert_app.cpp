#include "app/convert_app.h"

#include "app/convert_dlg.h"
#include "platform/single_instance.h"
#include "platform/special_folders.h"

#include <QApplication>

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
  InitInstance();
  return 0;
}

bool CConvertApp::InitInstance() {
  CConvertDlg dialog(nullptr);
  dialog.DoModal();
  return false;
}

}  // namespace app
