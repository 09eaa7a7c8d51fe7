// Helpers shared by the desktop program's tests.
#pragma once

#include "support/temp_dir.h"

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

}  // namespace app::test
