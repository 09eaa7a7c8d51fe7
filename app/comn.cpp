/*
 * OnInitDialog loads the stored page choice, folder flag, range text, resolution, size and
 * rotation into the controls. It then applies the enable rules and only after that connects the
 * handlers. A key filter keeps the range edit to number keys. OnOK reads the controls back and
 * writes them to the settings keys before the base's OK.
 */
#include "app/comn.h"

#include "app/combo_search.h"
#include "app/number_keys.h"
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>

namespace app {

using namespace res;

namespace {
// The page range list index that enables the custom range edit and its example.
constexpr int kCustomRange = 1;
// The width and height edits hold at most four characters, so the largest size that can be typed
// is 9999.
constexpr int kSizeDigits = 4;
}  // namespace

CComn::CComn() : CImageSettingsPage(CommonPageTemplate()) {}

void CComn::DoDataExchange(CDataExchange& dx) {
  dx.Check(IDC_EACH_PDF, m_bEach);
  dx.ComboIndex(IDC_PAGE_RANGE, m_nPageRange);
  dx.Control(IDC_ROTATE, m_rotateCombo);
  dx.Check(IDC_RESIZE, m_bResize);
}

void CComn::ConnectSignals() {
  connect(GetDlgItem<QComboBox>(IDC_PAGE_RANGE), &QComboBox::activated, this, &CComn::OnSelchangePageRange);
  connect(GetDlgItem<QCheckBox>(IDC_RESIZE), &QCheckBox::clicked, this, &CComn::OnCheckResize);
  GetDlgItem(IDC_CUSTOM_RANGE)->installEventFilter(this);
}

bool CComn::OnInitDialog() {
  CImageSettingsPage::OnInitDialog();
  m_nPageRange = m_settings.prange;
  m_bEach = m_settings.each;
  SetDlgItemText(IDC_CUSTOM_RANGE, QString::fromStdString(m_settings.range));
  LimitText(IDC_WIDTH, kSizeDigits);
  LimitText(IDC_HEIGHT, kSizeDigits);
  SetDlgItemText(IDC_XDPI, QString::number(m_settings.xdpi));
  SetDlgItemText(IDC_YDPI, QString::number(m_settings.ydpi));
  // A stored 90 selects the first entry beginning with "90". Because matching is by prefix, an
  // angle of 9 would also select an entry such as "90".
  m_rotateCombo->setCurrentIndex(FindStringPrefix(*m_rotateCombo, QString::number(m_settings.angle)));
  SetDlgItemText(IDC_WIDTH, QString::number(m_settings.width));
  SetDlgItemText(IDC_HEIGHT, QString::number(m_settings.height));
  m_bResize = m_settings.resize;
  // Pushes the member values into the check boxes and the page range list before the enable rules
  // below read them back.
  UpdateData(false);
  // Called directly so the enabled states match the loaded values before the user changes
  // anything.
  OnSelchangePageRange();
  OnCheckResize();
  ConnectSignals();
  return true;
}

void CComn::OnSelchangePageRange() {
  // m_nPageRange changes only through UpdateData, so it is read back from the list before it is
  // tested.
  UpdateData(true);
  const bool custom = m_nPageRange == kCustomRange;
  GetDlgItem(IDC_CUSTOM_RANGE)->setEnabled(custom);
  GetDlgItem(IDC_RANGE_EXAMPLE)->setEnabled(custom);
}

void CComn::OnCheckResize() {
  UpdateData(true);
  for (int id : {IDC_WIDTH, IDC_HEIGHT, IDC_WIDTH_LABEL, IDC_HEIGHT_LABEL})
    GetDlgItem(id)->setEnabled(m_bResize != 0);
}

bool CComn::eventFilter(QObject* watched, QEvent* event) {
  // Returning true drops a key press that IsNumberEditKey rejects before the edit sees it. Every
  // other event, and every other watched object, goes on to the base filter.
  if (event->type() == QEvent::KeyPress && watched == GetDlgItem(IDC_CUSTOM_RANGE) &&
      !IsNumberEditKey(*static_cast<QKeyEvent*>(event), true))
    return true;
  return CImageSettingsPage::eventFilter(watched, event);
}

void CComn::OnOK() {
  UpdateData(true);
  using namespace settings;
  // The range text is written as typed, without any check here, even when another page choice is
  // selected.
  WriteKey(kRange, GetDlgItemText(IDC_CUSTOM_RANGE));
  WriteKey(kPrange, m_nPageRange);
  WriteKey(kEach, m_bEach);
  WriteSelectedEntry(kAngle, *m_rotateCombo);
  WriteKey(kWidth, GetDlgItemText(IDC_WIDTH));
  WriteKey(kHeight, GetDlgItemText(IDC_HEIGHT));
  WriteKey(kResize, m_bResize);
  WriteKey(kXdpi, GetDlgItemText(IDC_XDPI));
  WriteKey(kYdpi, GetDlgItemText(IDC_YDPI));
  CImageSettingsPage::OnOK();
}

}  // namespace app
