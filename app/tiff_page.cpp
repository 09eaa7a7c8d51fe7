/*
 * Keeps the TIFF page's controls in step with its compression choice. OnInitDialog loads compress,
 * multpage and the JPEG quality from m_settings and shows them. It then runs
 * OnSelchangeCompression so the colour list and quality controls start enabled as that compression
 * needs, and connects the signals only after that. Each compression change reads the controls,
 * picks a colour entry and sets what is enabled. OnOK reads the controls once more, writes the
 * keys, then calls the base class's OnOK.
 */
#include "app/tiff_page.h"

#include "app/combo_search.h"
#include "app/quality_slider.h"
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>

namespace app {

using namespace res;

namespace {
// Entries of the compression list and of the colour list that the rule uses.
constexpr int kCompressJpeg = 3;
constexpr int kCompressFax3 = 5;
constexpr int kCompressFax4 = 6;
constexpr int kTrueColor = 0;
constexpr int kBlackAndWhite = 5;
}  // namespace

CTiff::CTiff() : CImageSettingsPage(TiffPageTemplate()) {}

void CTiff::DoDataExchange(CDataExchange& dx) {
  dx.Control(IDC_TIFF_QUALITY, m_qualitySlider);
  dx.Control(IDC_TIFF_COLOR, m_colorCombo);
  dx.ComboIndex(IDC_TIFF_COMPRESS, m_nCompress);
  dx.Check(IDC_TIFF_MERGE, m_bMerge);
}

void CTiff::ConnectSignals() {
  ShowQualityOnScroll(*m_qualitySlider, *GetDlgItem<QLabel>(IDC_QUALITY_VALUE));
  connect(GetDlgItem<QComboBox>(IDC_TIFF_COMPRESS), &QComboBox::activated, this,
          &CTiff::OnSelchangeCompression);
}

bool CTiff::OnInitDialog() {
  CImageSettingsPage::OnInitDialog();
  SetDlgItemText(IDC_DESCRIPTION,
                 QStringLiteral("Tagged Image File Format (abbreviated TIFF) is a file format for "
                                "storing images, including photographs and line art."));
  // The DDX members are filled from the settings before UpdateData(false), which copies them into
  // the controls.
  m_nCompress = m_settings.compress;
  m_bMerge = m_settings.multpage;
  SetupQualitySlider(*m_qualitySlider, *GetDlgItem<QLabel>(IDC_QUALITY_VALUE), m_settings.TJQu);
  UpdateData(false);
  OnSelchangeCompression();
  // The stored colour is shown, although the rule selected its own; the enabling stays.
  m_colorCombo->setCurrentIndex(FindStringPrefix(*m_colorCombo, QString::fromStdString(m_settings.tifc)));
  ConnectSignals();
  return true;
}

void CTiff::OnSelchangeCompression() {
  // Reads the controls first, so m_nCompress holds the entry the user just picked.
  UpdateData(true);
  const bool jpeg = m_nCompress == kCompressJpeg;
  // Both fax entries force B&W: with index 5 or 6 the colour list moves to entry 5 and is
  // disabled. Index 3 (JPEG) moves it to entry 0 and enables only the quality controls.
  const bool fax = m_nCompress == kCompressFax3 || m_nCompress == kCompressFax4;
  m_colorCombo->setEnabled(!jpeg && !fax);
  m_colorCombo->setCurrentIndex(fax ? kBlackAndWhite : kTrueColor);
  for (int id : {IDC_TIFF_QUALITY, IDC_TIFF_QUALITY_LABEL, IDC_QUALITY_VALUE})
    GetDlgItem(id)->setEnabled(jpeg);
  UpdateData(false);
}

void CTiff::OnOK() {
  UpdateData(true);
  using namespace settings;
  // The colour is taken from the combo's selected entry, since DoDataExchange binds the colour
  // list as a control and not as a value.
  WriteSelectedEntry(kTifc, *m_colorCombo);
  WriteKey(kTJQu, m_qualitySlider->value());
  WriteKey(kCompress, m_nCompress);
  WriteKey(kMultpage, m_bMerge);
  CImageSettingsPage::OnOK();
}

}  // namespace app
