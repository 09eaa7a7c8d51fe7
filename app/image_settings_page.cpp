/*
 * Keeps each page's own copy of the settings and writes single keys of section "Set" to the
 * profile file whose path SetSettings stored. The writers use that path, so SetSettings comes
 * first.
 */
#include "app/image_settings_page.h"

#include <QComboBox>

namespace app {

void CImageSettingsPage::SetSettings(const ImageSettings* settings, const std::string& profilePath) {
  // The page edits this copy, so the caller's settings stay as they were.
  m_settings = *settings;
  m_szProfilePath = profilePath;
}

void CImageSettingsPage::WriteKey(std::string_view key, const QString& text) const {
  WriteSettingTextCut(m_szProfilePath, settings::kSet, key, text.toStdString());
}

void CImageSettingsPage::WriteKey(std::string_view key, int value) const {
  WriteSettingInt(m_szProfilePath, settings::kSet, key, value);
}

void CImageSettingsPage::WriteSelectedEntry(std::string_view key, const QComboBox& combo) const {
  if (combo.currentIndex() >= 0) WriteKey(key, combo.currentText());
}

}  // namespace app
