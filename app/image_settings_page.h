// CImageSettingsPage: what every page of the image settings that edits section "Set"
// shares: its own copy of the main window's ImageSettings, the settings file's path, and
// the writing of its keys. UI thread only.
#pragma once

#include "app/property_page.h"
#include "app/settings_file.h"

#include <QString>

#include <string>
#include <string_view>

class QComboBox;

namespace app {

class CImageSettingsPage : public CPropertyPage {
  Q_OBJECT

 public:
  // Takes a copy of `settings` and the settings file's path; before the sheet opens.
  void SetSettings(const ImageSettings* settings, const std::string& profilePath);

 protected:
  using CPropertyPage::CPropertyPage;

  // One key of section "Set"; a failed write leaves the key as it was.
  void WriteKey(std::string_view key, const QString& text) const;
  void WriteKey(std::string_view key, int value) const;
  // The selected entry's text of `combo` as `key`; nothing when no entry is selected.
  void WriteSelectedEntry(std::string_view key, const QComboBox& combo) const;

  ImageSettings m_settings;
  std::string m_szProfilePath;
};

}  // namespace app
