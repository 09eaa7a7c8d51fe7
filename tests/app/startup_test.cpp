// Runs the real program to check that only one copy runs at a time.
#include "app/convert_app.h"
#include "platform/screen_metrics.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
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
  // after the single-instance check.
  bool WaitForMainWindow(QProcess& process) {
    for (int i = 0; i < 200 && process.state() == QProcess::Running; ++i) {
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
  ASSERT_TRUE(second.waitForFinished(10000)) << "the second copy keeps running";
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
