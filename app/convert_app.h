// CConvertApp: the program's start-up. Refuses a second running copy (silently), then
// runs the main window modally; the process ends when it closes. Command-line arguments
// are ignored, Qt's own options included, and Qt's diagnostics are dropped. Main thread
// only.
#pragma once

namespace app {

class CConvertApp {
 public:
  // The whole run; returns the process's exit code (0, also for a refused second copy).
  // Of the arguments only the program's name (argv[0]) is used, and only by Qt.
  int Run(int argc, char** argv);

  // Gives the engines the primary screen's size in device pixels and millimetres (the
  // frame of an enhanced metafile). Needs a QApplication; UI thread.
  static void RecordScreenMetrics();

 private:
  // Runs the main window; a QApplication exists. Always false: there is no further loop.
  bool InitInstance();
};

}  // namespace app
