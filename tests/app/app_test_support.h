// Helpers shared by the desktop program's tests.
#pragma once

#include "app/dialog.h"
#include "app/dialog_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDesktopServices>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdlib>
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

// Every control with an id sits where the template puts it (combo boxes keep their own
// closed height, links their text's size), and the window has the template's size; then
// the window's picture is saved to `picture` (relative to the test's working folder) for a
// look by eye.
inline void ExpectTemplateLayout(CDialog& dialog, const res::DialogTemplate& tmpl, const QString& picture) {
  const DialogUnits units(DialogFont(tmpl));
  EXPECT_EQ(dialog.size(), QSize(units.ToPixelsX(tmpl.cx), units.ToPixelsY(tmpl.cy)));
  for (const res::ControlTemplate& c : tmpl.controls) {
    if (c.id == -1) continue;
    QWidget* widget = dialog.GetDlgItem(c.id);
    ASSERT_NE(widget, nullptr) << c.id;
    const QRect expected = units.ToPixels(c.x, c.y, c.cx, c.cy);
    EXPECT_EQ(widget->pos(), expected.topLeft()) << c.id;
    if (c.kind == res::ControlKind::kLink) continue;  // links take their text's size
    EXPECT_EQ(widget->width(), expected.width()) << c.id;
    if (c.kind != res::ControlKind::kDropDownList && c.kind != res::ControlKind::kDropDownEdit) {
      EXPECT_EQ(widget->height(), expected.height()) << c.id;
    }
  }
  EXPECT_TRUE(dialog.grab().save(picture)) << picture.toStdString();
}

}  // namespace app::test
