// Where the main window's Browse dialog starts.
#include "app/convert_dlg.h"
#include "app/res/resource.h"
#include "app_test_support.h"
#include "platform/private_profile.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace app {
namespace {

// The folder the Browse dialog shows when it opens (it is then cancelled); empty when
// no dialog came up.
QString BrowseStartFolder(CConvertDlg& dlg) {
  QString shown;
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      shown = dialog->directory().absolutePath();
      dialog->reject();
    }
  });
  QTest::mouseClick(dlg.GetDlgItem<QPushButton>(res::IDC_BROWSE), Qt::LeftButton);
  return shown;
}

// Runs the test in another working folder and goes back at its end.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : m_old(QDir::currentPath()) {
    EXPECT_TRUE(QDir::setCurrent(QString::fromStdString(folder)));
  }
  ~WorkingFolder() { QDir::setCurrent(m_old); }

 private:
  QString m_old;
};

// The dialog starts at the output folder, or at home when that is not a folder (yet);
// never at the working folder, wherever the program was started.
TEST(BrowseFolder, StartsAtTheOutputFolderOrHome) {
  test::ScratchConfig config;
  fenwolde::test::TempDir home, working;
  fenwolde::test::ScopedEnvironment env;
  env.Set("HOME", home.path());
  const WorkingFolder in_working(working.path());
  ASSERT_TRUE(QDir().mkpath("out"));  // "out/" names a folder only relative to the working folder
  const QString chosen = QString::fromStdString(home.File("chosen"));
  ASSERT_TRUE(QDir().mkpath(chosen));
  const QString home_folder = QString::fromStdString(home.path());
  const std::string profile = config.WritableProfilePath();

  const struct {
    std::optional<QString> stored;  // the output key
    QString expected;
  } cases[] = {
      {std::nullopt, home_folder},        // "My Doc/" below home does not exist yet
      {chosen + "/", chosen},             // an existing folder
      {"", home_folder},                  // read as "My Doc/" below home
      {"/no/such/folder/", home_folder},  // missing
      {"out/", home_folder},              // relative
      {".", home_folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(no key)").toStdString());
    if (c.stored) {
      ASSERT_TRUE(platform::WritePrivateProfileString("Set", "output", c.stored->toStdString(), profile));
    }
    CConvertDlg dlg;
    dlg.Create();
    EXPECT_EQ(BrowseStartFolder(dlg).toStdString(), c.expected.toStdString());
  }
}

}  // namespace
}  // namespace app
