/*
 * The JPEG settings page. OnInitDialog fills the members from the page's copy of the settings,
 * pushes them into the controls through DoDataExchange with UpdateData(false), and connects the
 * signals last. OnJpegMode and OnOK read the controls back with UpdateData(true) before using the
 * members.
 */
#include "app/jpg_page.h"

#include "app/combo_search.h"
#include "app/quality_slider.h"
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace app {

using namespace res;

CJpg::CJpg() : CImageSettingsPage(JpegPageTemplate()) {}

void CJpg::DoDataExchange(CDataExchange& dx) {
  dx.Control(IDC_JPEG_QUALITY, m_qualitySlider);
  dx.Control(IDC_JPEG_COLOR, m_colorCombo);
  dx.Radio(IDC_PROGRESSIVE, m_nJpegMode);
  dx.Check(IDC_OPTIMIZED, m_bOptimized);
}

void CJpg::ConnectSignals() {
  ShowQualityOnScroll(*m_qualitySlider, *GetDlgItem<QLabel>(IDC_QUALITY_VALUE));
  for (int id : {IDC_PROGRESSIVE, IDC_BASELINE})
    connect(GetDlgItem<QRadioButton>(id), &QRadioButton::clicked, this, &CJpg::OnJpegMode);
}

bool CJpg::OnInitDialog() {
  CImageSettingsPage::OnInitDialog();
  SetDlgItemText(
      IDC_DESCRIPTION,
      QStringLiteral("JPEG is a compression method specifically intended for continuous-tone images."));
  // The stored colour text is matched against the combo's entries by prefix.
  m_colorCombo->setCurrentIndex(FindStringPrefix(*m_colorCombo, QString::fromStdString(m_settings.jpgc)));
  SetupQualitySlider(*m_qualitySlider, *GetDlgItem<QLabel>(IDC_QUALITY_VALUE), m_settings.JQu);
  m_nJpegMode = m_settings.JMod;
  m_bOptimized = m_settings.JOpt;
  // Mode 0 (progressive) disables Optimized; 1 and the unset -1 leave it enabled.
  GetDlgItem(IDC_OPTIMIZED)->setEnabled(m_settings.JMod != 0);
  UpdateData(false);
  ConnectSignals();
  return true;
}

void CJpg::OnJpegMode() {
  // Reads the radio group into m_nJpegMode first, so the enable state follows the button just
  // clicked.
  UpdateData(true);
  GetDlgItem(IDC_OPTIMIZED)->setEnabled(m_nJpegMode != 0);
}

void CJpg::OnOK() {
  // Pulls the radio and check states into the members before they are written.
  UpdateData(true);
  using namespace settings;
  WriteSelectedEntry(kJpgc, *m_colorCombo);
  WriteKey(kJQu, m_qualitySlider->value());
  WriteKey(kJMod, m_nJpegMode);
  WriteKey(kJOpt, m_bOptimized);
  CImageSettingsPage::OnOK();
}

}  // namespace app
