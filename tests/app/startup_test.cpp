// The start-up. The real program: only one copy runs at a time, command-line arguments
// (Qt's own options included) change nothing, and nothing reaches the console. In this
// process: the screen's measurements handed to the engines.
#include "app/convert_app.h"
#include "platform/screen_metrics.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

namespace app {
namespace {

#ifdef FENWOLDE_PROGRAM

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString root = QString::fromStdString(scratch.path());
    QDir(root).mkpath("home");
    QDir(root).mkpath("config");
    QDir(root).mkpath("runtime");
    ::chmod((root + "/runtime").toLocal8Bit().constData(), 0700);
    env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root + "/home");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    settingsFolder = root + "/config/Quilmar/Fenwolde";
  }

  void Start(QProcess& process, const QString& program = QStringLiteral(FENWOLDE_PROGRAM)) {
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
  }

  // The main window computes the settings path (creating its folders) once it opens,
  // after the single-instance check. The minute is only a ceiling for a window that never
  // opens: a loaded machine or a sanitized build may take many seconds.
  bool WaitForMainWindow(QProcess& process) {
    const QDeadlineTimer ceiling(60000);
    while (!ceiling.hasExpired() && process.state() == QProcess::Running) {
      if (QFileInfo(settingsFolder).isDir()) return true;
      QTest::qWait(50);
    }
    return false;
  }

  static void Stop(QProcess& process) {
    process.kill();
    process.waitForFinished(10000);
  }

  fenwolde::test::TempDir scratch;
  QProcessEnvironment env;
  QString settingsFolder;
};

TEST_F(StartupTest, SecondCopyEndsAtOnceWhileTheFirstRuns) {
  QProcess first;
  Start(first);
  ASSERT_TRUE(WaitForMainWindow(first));

  QDir(settingsFolder).removeRecursively();
  QProcess second;
  Start(second);
  // It ends before it opens a window. The minute is only a ceiling for a copy that keeps
  // running: a loaded machine or a sanitized build may take many seconds to start one.
  ASSERT_TRUE(second.waitForFinished(60000)) << "the second copy keeps running";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
  EXPECT_FALSE(QFileInfo(settingsFolder).exists()) << "the second copy opened its window";
  EXPECT_EQ(first.state(), QProcess::Running);

  Stop(first);
  QProcess third;  // the lock went with the first process
  Start(third);
  EXPECT_TRUE(WaitForMainWindow(third));
  EXPECT_EQ(third.state(), QProcess::Running);
  Stop(third);
}

// The lock is named after the executable, so a copy under another name is not refused.
TEST_F(StartupTest, CopiesUnderDifferentNamesBothRun) {
  const QString renamed = QString::fromStdString(scratch.File("fenwolde-copy"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(FENWOLDE_PROGRAM), renamed));
  QProcess first, second;
  Start(first);
  ASSERT_TRUE(WaitForMainWindow(first));
  Start(second, renamed);
  EXPECT_FALSE(second.waitForFinished(1500)) << "the renamed copy was refused";
  EXPECT_EQ(first.state(), QProcess::Running);
  Stop(second);
  Stop(first);
}

// An X server of the test's own (Xvfb) on a free display, so the program can be started
// on a real window system and the screen compared pixel for pixel.
class XServer {
 public:
  XServer() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("import").isEmpty())
      return;
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // -displayfd: the server picks a free display and writes its number to stdout.
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    for (int i = 0; i < 100 && !m_server.canReadLine() && m_server.state() != QProcess::NotRunning; ++i)
      m_server.waitForReadyRead(100);
    if (m_server.canReadLine()) m_display = ":" + QString::fromLatin1(m_server.readLine()).trimmed();
  }
  ~XServer() {
    m_server.kill();
    m_server.waitForFinished(10000);
  }

  // Empty when no server could be started.
  const QString& Display() const { return m_display; }

  // The whole screen as raw RGB bytes; empty on failure.
  QByteArray Screenshot() const {
    QProcess import;
    import.start("import", {"-display", m_display, "-window", "root", "rgb:-"});
    import.waitForFinished(20000);
    return import.readAllStandardOutput();
  }

 private:
  QProcess m_server;
  QString m_display;
};

// The screen once the main window started with `arguments` has been drawn and settled
// (two pictures in a row alike, and not the empty screen); empty when that never came.
QByteArray SettledScreen(const XServer& x, QProcessEnvironment env, const QStringList& arguments) {
  const QByteArray empty = x.Screenshot();
  env.insert("DISPLAY", x.Display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess program;
  program.setProcessEnvironment(env);
#ifdef FENWOLDE_SANITIZED_PROGRAM
  // The sanitized window runs under the options of tools/sanitizer-env.sh, sourced as
  // tools/test.sh starts the window by hand, so this test and the script cannot drift apart.
  const QString script = QString::fromStdString(fenwolde::test::SourcePath("tools/sanitizer-env.sh"));
  program.start(
      "bash",
      QStringList{"-c", ". \"$0\" && exec \"$@\"", script, QStringLiteral(FENWOLDE_PROGRAM)} + arguments);
#else
  program.start(QStringLiteral(FENWOLDE_PROGRAM), arguments);
#endif
  program.waitForStarted(10000);
  QByteArray previous, settled;
  // Two minutes only as a ceiling for a window that never settles.
  const QDeadlineTimer ceiling(120000);
  while (!ceiling.hasExpired() && settled.isEmpty() && program.state() == QProcess::Running) {
    QTest::qWait(250);
    const QByteArray shot = x.Screenshot();
    if (!shot.isEmpty() && shot != empty && shot == previous) settled = shot;
    previous = shot;
  }
  program.kill();
  program.waitForFinished(10000);
  return settled;
}

// The program takes no arguments, and Qt's options do not turn its window around
// (-reverse), restyle it, move it to another window system or add a file to the list.
TEST_F(StartupTest, ArgumentsChangeNothing) {
  XServer x;
  if (x.Display().isEmpty()) GTEST_SKIP() << "Xvfb or ImageMagick's import is missing";
  const QString style_sheet = QString::fromStdString(scratch.File("red.qss"));
  QFile sheet(style_sheet);
  ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
  sheet.write("* { background: red; }");
  sheet.close();

  const QByteArray plain = SettledScreen(x, env, {});
  ASSERT_FALSE(plain.isEmpty()) << "the main window never settled on " << x.Display().toStdString();
  const QStringList runs[] = {
      {},  // the same picture again without arguments: the comparison is fair
      {"-reverse"},
      {"-style", "windows"},
      {"-stylesheet", style_sheet},
      {"-platform", "offscreen"},  // QT_QPA_PLATFORM still chooses
      {"-display", ":99"},
      {"-qwindowgeometry", "300x200+0+0"},
      {QString::fromStdString(fenwolde::test::CorpusPath("pdfjs-tracemonkey.pdf"))},
  };
  for (const QStringList& arguments : runs) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    EXPECT_TRUE(SettledScreen(x, env, arguments) == plain) << "the window differs";
  }
}

// Qt's diagnostics are dropped: here a style that does not exist and every logging
// category switched on.
TEST_F(StartupTest, NothingReachesTheConsole) {
  env.insert("QT_LOGGING_RULES", "*=true");
  env.insert("QT_STYLE_OVERRIDE", "nosuchstyle");
  QProcess program;
  program.setProcessEnvironment(env);
  program.setArguments({"-style", "nosuchstyle"});
  Start(program);
  ASSERT_TRUE(WaitForMainWindow(program));
  QTest::qWait(500);
  Stop(program);
  EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
  const QByteArray errors = program.readAllStandardError();
  EXPECT_TRUE(errors.isEmpty()) << errors.left(300).toStdString();
}

#endif

// The start-up hands the engines the real screen (the frame of an enhanced metafile).
TEST(Startup, RecordsTheScreensPixelsAndMillimetres) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  CConvertApp::RecordScreenMetrics();
  const platform::ScreenMetrics recorded = platform::GetScreenMetrics();
  platform::SetScreenMetrics({0, 0, 0, 0});  // back to the reference screen for other tests
  const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
  if (screen->physicalSize().width() < 0.5 || screen->physicalSize().height() < 0.5) {
    EXPECT_EQ(recorded, platform::ScreenMetrics{}) << "a screen without a size keeps the reference";
    return;
  }
  EXPECT_EQ(recorded.widthPixels, pixels.width());
  EXPECT_EQ(recorded.heightPixels, pixels.height());
  EXPECT_EQ(recorded.widthMillimetres, qRound(screen->physicalSize().width()));
  EXPECT_EQ(recorded.heightMillimetres, qRound(screen->physicalSize().height()));
}

}  // namespace
}  // namespace app
