// Helpers of the settings sheet's tests: a Profile.ini of the test's own, a sheet that
// shows given pages offscreen, and the user's ways of picking and typing.
#pragma once

#include "app/my_prop_sheet.h"
#include "app/property_page.h"
#include "app/settings_file.h"
#include "platform/private_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <initializer_list>
#include <memory>
#include <string>

namespace app::test {

// A Profile.ini in a scratch folder; missing until the first write.
class ScratchProfile {
 public:
  const std::string& Path() const { return m_path; }
  void Set(const char* section, const char* key, const std::string& value) const {
    ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, m_path));
  }
  // The stored value, or "<missing>".
  std::string Get(const char* section, const char* key) const {
    return platform::GetPrivateProfileString(section, key, "<missing>", m_path);
  }
  std::string Bytes() const { return fenwolde::test::ReadFileBytes(m_path); }
  ImageSettings Image() const { return ReadImageSettings(m_path); }
  StampSettings Stamp() const { return ReadStampSettings(m_path); }

 private:
  fenwolde::test::TempDir m_dir;
  std::string m_path = m_dir.File("Profile.ini");
};

// Picks a list entry as the user does: the selection changes, then the notification.
inline void ChooseEntry(QComboBox* combo, int index) {
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// A sheet of the given pages, shown offscreen with the first page built; the pages must
// outlive it.
class ShownSheet {
 public:
  ShownSheet(std::initializer_list<CPropertyPage*> pages) : m_sheet(QStringLiteral("Image Settings")) {
    for (CPropertyPage* page : pages) m_sheet.AddPage(page);
    m_sheet.Create();
    m_sheet.show();
  }
  CMyPropSheet& Sheet() { return m_sheet; }
  void ShowPage(int index) { m_sheet.TabControl()->setCurrentIndex(index); }
  void PressOK() { m_sheet.GetDlgItem(1)->click(); }
  void PressCancel() { m_sheet.GetDlgItem(2)->click(); }

 private:
  CMyPropSheet m_sheet;
};

// Shows `page` alone in a sheet, given `settings` as read from the Profile.ini at
// `profilePath` (the page keeps a copy of them); the page must outlive the sheet.
template <typename Page, typename Settings>
std::unique_ptr<ShownSheet> ShowInSheet(Page& page, const Settings& settings,
                                        const std::string& profilePath) {
  page.SetSettings(&settings, profilePath);
  return std::make_unique<ShownSheet>(std::initializer_list<CPropertyPage*>{&page});
}

// Runs `act` on the modal window the next modal loop shows.
template <typename Window, typename Act>
void WhenModal(Act act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* window = qobject_cast<Window*>(modal);
    if (window == nullptr) {
      ADD_FAILURE() << "no modal window of the expected kind";
      if (modal != nullptr) modal->close();  // so the test ends instead of waiting
      return;
    }
    act(*window);
  });
}

}  // namespace app::test
