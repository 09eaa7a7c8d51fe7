// CColourPage: a format page that only chooses the colour depth of its format: a
// description of the format and a colour list. It shows the stored colour text (the first
// entry that begins with it, or none) and on OK writes the selected entry's text to its
// key, or nothing when no entry is selected. The BMP, GIF, PCX, PNG, TGA, RAS, JPC and
// JP2 pages are such pages. UI thread only.
#pragma once

#include "app/image_settings_page.h"

#include <string>

class QComboBox;

namespace app {

class CColourPage : public CImageSettingsPage {
  Q_OBJECT

 public:
  void OnOK() override;

 protected:
  // `key` and `description` are static texts; `storedColour` names the field of
  // ImageSettings that holds the key's value.
  CColourPage(const res::DialogTemplate& tmpl, int listId, const char* key,
              std::string ImageSettings::*storedColour, const char* description);

  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  QComboBox* m_colorCombo = nullptr;
  int m_nListId;
  const char* m_key;
  std::string ImageSettings::*m_storedColour;
  const char* m_description;
};

}  // namespace app
