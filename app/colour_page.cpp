/*
 * The constructor keeps the page's list id, key, settings field and description. On initialisation
 * the page shows the description and preselects the stored colour. On OK it writes the selection
 * to its key before the base's OK runs.
 */
#include "app/colour_page.h"

#include "app/combo_search.h"
#include "app/res/resource.h"

#include <QComboBox>

namespace app {

CColourPage::CColourPage(const res::DialogTemplate& tmpl, int listId, const char* key,
                         std::string ImageSettings::*storedColour, const char* description)
    : CImageSettingsPage(tmpl),
      m_nListId(listId),
      m_key(key),
      m_storedColour(storedColour),
      m_description(description) {}

void CColourPage::DoDataExchange(CDataExchange& dx) { dx.Control(m_nListId, m_colorCombo); }

bool CColourPage::OnInitDialog() {
  CImageSettingsPage::OnInitDialog();
  SetDlgItemText(res::IDC_DESCRIPTION, QString::fromUtf8(m_description));
  // A stored text that no entry begins with gives index -1, which leaves the list with no
  // selection.
  m_colorCombo->setCurrentIndex(
      FindStringPrefix(*m_colorCombo, QString::fromStdString(m_settings.*m_storedColour)));
  UpdateData(false);
  return true;
}

void CColourPage::OnOK() {
  UpdateData(true);
  WriteSelectedEntry(m_key, *m_colorCombo);
  CImageSettingsPage::OnOK();
}

}  // namespace app
