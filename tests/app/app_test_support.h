// Helpers shared by the desktop program's tests.
#pragma once

#include "app/dialog.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDesktopServices>
#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace app::test {

// Points the user's configuration folder at a scratch folder for the object's life, so
// Profile.ini is the test's own.
class ScratchConfig {
 public:
  ScratchConfig() : m_old(qgetenv("XDG_CONFIG_HOME")), m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_dir.path()));
  }
  ~ScratchConfig() {
    if (m_had)
      qputenv("XDG_CONFIG_HOME", m_old);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  std::string ProfilePath() const { return m_dir.path() + "/Quilmar/Fenwolde/Profile.ini"; }
  // ProfilePath() with its folder made, for a test that writes the file before the program
  // does; throws when the folder cannot be made.
  std::string WritableProfilePath() const {
    const std::string path = ProfilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return path;
  }
  const std::string& Folder() const { return m_dir.path(); }

 private:
  fenwolde::test::TempDir m_dir;
  QByteArray m_old;
  bool m_had;
};

// Catches what the program asks the desktop to open, for the schemes given, instead of
// opening it.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  explicit OpenedUrls(std::vector<QString> schemes) : m_schemes(std::move(schemes)) {
    for (const QString& s : m_schemes) QDesktopServices::setUrlHandler(s, this, "Open");
  }
  ~OpenedUrls() override {
    for (const QString& s : m_schemes) QDesktopServices::unsetUrlHandler(s);
  }
  std::vector<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }

 private:
  std::vector<QString> m_schemes;
};

// Shows `window` and makes it the active window, so keys reach its focus; false when it
// did not become active.
inline bool ShowActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

// Presses Tab, as the keyboard does (to whatever has the focus), until `control` has the
// focus, at most `most` times; true when it has it.
inline bool TabTo(const QWidget& control, int most = 20) {
  for (int tabs = 0; tabs < most && !control.hasFocus(); ++tabs)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  return control.hasFocus();
}

// Dialog units in pixels, worked out apart from the program's DialogUnits: the font's base
// units are the average width of the 52 Latin letters and the line height, and a dialog
// unit is a quarter of the width across and an eighth of the height down, to the nearest
// pixel.
class TemplatePixels {
 public:
  explicit TemplatePixels(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_width = std::lround(letters / 52.0);
    m_height = metrics.height();
  }
  int X(int units) const { return static_cast<int>(std::lround(units * m_width / 4.0)); }
  int Y(int units) const { return static_cast<int>(std::lround(units * m_height / 8.0)); }
  QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

 private:
  long m_width;
  int m_height;
};

// Saves a picture of `widget` as `name` in the folder named by FENWOLDE_TEST_PICTURES,
// for a look by eye; without it nothing is written, so a test run leaves no file behind.
inline void SaveForALook(QWidget& widget, const QString& name) {
  const QPixmap picture = widget.grab();
  EXPECT_FALSE(picture.isNull()) << name.toStdString();
  const char* folder = std::getenv("FENWOLDE_TEST_PICTURES");
  if (folder == nullptr || *folder == '\0') return;
  const QString path = QString::fromLocal8Bit(folder) + '/' + name;
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

// Every control with an id sits where the template puts it (combo boxes keep their own
// closed height, links their text's size, and labels, check boxes and radio buttons may
// be wider, to hold their text), and the window has the template's size; then the window's
// picture is kept for a look by eye (SaveForALook).
inline void ExpectTemplateLayout(CDialog& dialog, const res::DialogTemplate& tmpl, const QString& picture) {
  using K = res::ControlKind;
  const TemplatePixels pixels(dialog.font());
  EXPECT_EQ(dialog.size(), QSize(pixels.X(tmpl.cx), pixels.Y(tmpl.cy)));
  for (const res::ControlTemplate& c : tmpl.controls) {
    if (c.id == -1) continue;
    QWidget* widget = dialog.GetDlgItem(c.id);
    ASSERT_NE(widget, nullptr) << c.id;
    const QRect expected = pixels.Rect(c.x, c.y, c.cx, c.cy);
    if (c.kind == K::kLink) {  // links take their text's size
      EXPECT_EQ(widget->pos(), expected.topLeft()) << c.id;
      continue;
    }
    if (c.kind == K::kStaticText || c.kind == K::kCheckBox || c.kind == K::kRadioButton) {
      EXPECT_EQ(widget->y(), expected.y()) << c.id;
      EXPECT_EQ(widget->height(), expected.height()) << c.id;
      EXPECT_TRUE(widget->geometry().contains(expected)) << c.id;
      continue;
    }
    EXPECT_EQ(widget->pos(), expected.topLeft()) << c.id;
    EXPECT_EQ(widget->width(), expected.width()) << c.id;
    if (c.kind != res::ControlKind::kDropDownList && c.kind != res::ControlKind::kDropDownEdit) {
      EXPECT_EQ(widget->height(), expected.height()) << c.id;
    }
  }
  SaveForALook(dialog, picture);
}

}  // namespace app::test
