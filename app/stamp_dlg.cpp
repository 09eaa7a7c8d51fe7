/*
 * Runs the watermark page of the image settings. SetSettings must come first with the stamp record
 * and the profile path, because OnInitDialog reads both. OnInitDialog fills the font list, loads
 * the controls from that copy and only then connects the signals. While the page is open,
 * m_settings keeps the chosen font, size and colour so the preview can be rebuilt from it, and the
 * other fields are read back from the controls through the DoDataExchange bindings. OnOK writes
 * every key of section "Stamp" to the profile, then lets the base page finish.
 */
#include "app/stamp_dlg.h"

#include "app/combo_search.h"
#include "app/controls/stamp_preview.h"
#include "app/number_keys.h"
#include "app/res/dialog_template.h"
#include "app/res/resource.h"
#include "imagekit/font_source.h"
#include "platform/utf8_text.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <climits>

namespace app {

using namespace res;

namespace {

// Matches the offset edits' text limit set in OnInitDialog, so an offset holds at most four
// characters, e.g. "-999" or "9999".
constexpr int kOffsetChars = 4;
// Used only when the stored fsize is 0.
constexpr int kDefaultSize = 16;
// Weights as stored in StampSettings::fbold; any weight other than 700 loads as not bold.
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
// Used when the stored face is not in the font list.
constexpr char kFallbackFace[] = "Arial";

// The controls that follow "Text Stamp", then the labels of the stamp's fields.
constexpr int kStampControls[] = {IDC_STAMP_TEXT,     IDC_STAMP_FONT,     IDC_STAMP_SIZE,
                                  IDC_STAMP_COLOR,    IDC_STAMP_POSITION, IDC_STAMP_OFFSET_X,
                                  IDC_STAMP_OFFSET_Y, IDC_STAMP_PREVIEW,  IDC_STAMP_BOLD,
                                  IDC_STAMP_ITALIC,   IDC_STAMP_UNDERLINE};
// OnCheckStamp enables or disables both lists together; the "Text Stamp" check box is in neither,
// so it stays usable.
constexpr int kStampLabels[] = {IDC_STAMP_TEXT_LABEL,     IDC_STAMP_FONT_LABEL, IDC_STAMP_SIZE_LABEL,
                                IDC_STAMP_POSITION_LABEL, IDC_STAMP_OFFX_LABEL, IDC_STAMP_OFFY_LABEL};

// Windows colour values hold red in the low byte, then green and blue.
QColor ColourFromValue(int value) {
  // The cast to unsigned makes the shifts work on the bit pattern, and bits above blue are
  // ignored. E.g. 255 gives (255, 0, 0), red, and 0xFF0000 gives blue.
  const auto v = static_cast<unsigned>(value);
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
// The inverse of ColourFromValue: (0, 128, 255) gives 0xFF8000, i.e. 16744448.
int ValueFromColour(const QColor& colour) { return colour.red() | colour.green() << 8 | colour.blue() << 16; }

// The signed decimal number at the start of `text` after blanks; 0 when there is none,
// held at int's limits.
int LeadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  // The sign is noted before it is skipped; only '-' negates, and '+' is just passed over.
  const bool negative = i < text.size() && text[i] == QLatin1Char('-');
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
    value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), 1LL + INT_MAX);
  value = negative ? -value : value;
  // E.g. "  -12pt" gives -12, "99999999999" gives INT_MAX, and "abc" gives 0.
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

CStampDlg::CStampDlg() : CPropertyPage(WatermarkPageTemplate()) {}

void CStampDlg::SetSettings(const StampSettings* settings, const std::string& profilePath) {
  // Dereferenced without a check, so settings must not be null; the record is copied, so the
  // caller's record need not outlive the page.
  m_settings = *settings;
  m_szProfilePath = profilePath;
}

// Control binds the widget pointers the handlers use. The other bindings link members to control
// states: indexes for the two drop-down lists and check states for the four boxes.
void CStampDlg::DoDataExchange(CDataExchange& dx) {
  dx.Control(IDC_STAMP_SIZE, m_sizeCombo);
  dx.Control(IDC_STAMP_PREVIEW, m_preview);
  dx.Control(IDC_STAMP_FONT, m_fontCombo);
  dx.ComboIndex(IDC_STAMP_FONT, m_nFontIndex);
  dx.Check(IDC_STAMP_USE, m_bUseStamp);
  dx.ComboIndex(IDC_STAMP_POSITION, m_nPosition);
  dx.Check(IDC_STAMP_BOLD, m_bBold);
  dx.Check(IDC_STAMP_ITALIC, m_bItalic);
  dx.Check(IDC_STAMP_UNDERLINE, m_bUnderline);
}

void CStampDlg::ConnectSignals() {
  auto clicked = [this](int id, void (CStampDlg::*handler)()) {
    // The handlers take no arguments, so the checked flag of clicked is dropped.
    connect(GetDlgItem<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  clicked(IDC_STAMP_COLOR, &CStampDlg::OnColor);
  clicked(IDC_STAMP_USE, &CStampDlg::OnCheckStamp);
  connect(m_fontCombo, &QComboBox::activated, this, &CStampDlg::OnSelchangeFont);
  connect(m_sizeCombo, &QComboBox::activated, this, &CStampDlg::OnSelchangeFontSize);
  // textEdited fires for typing only, so setEditText in OnInitDialog does not reach this handler.
  connect(m_sizeCombo->lineEdit(), &QLineEdit::textEdited, this, &CStampDlg::OnEditchangeFontSize);
  connect(GetDlgItem<QPlainTextEdit>(IDC_STAMP_TEXT), &QPlainTextEdit::textChanged, this,
          &CStampDlg::OnChangeStampText);
  for (int id : {IDC_STAMP_BOLD, IDC_STAMP_UNDERLINE, IDC_STAMP_ITALIC}) clicked(id, &CStampDlg::OnFontStyle);
  // The filter lets eventFilter drop the keys that are not number-edit keys.
  for (int id : {IDC_STAMP_OFFSET_X, IDC_STAMP_OFFSET_Y}) GetDlgItem(id)->installEventFilter(this);
}

bool CStampDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  LimitText(IDC_STAMP_OFFSET_X, kOffsetChars);
  LimitText(IDC_STAMP_OFFSET_Y, kOffsetChars);
  // The list must be filled before the stored face can be looked up in it.
  FillFontList();
  m_nFontIndex = FindStringPrefix(*m_fontCombo, QString::fromStdString(m_settings.fname));
  // A stored face that is not in the list falls back to Arial, and m_settings.fname is changed to
  // match so that the preview uses the same face.
  if (m_nFontIndex < 0) {
    m_nFontIndex = FindStringPrefix(*m_fontCombo, QLatin1String(kFallbackFace));
    m_settings.fname = kFallbackFace;
  }
  SetDlgItemText(IDC_STAMP_TEXT, QString::fromStdString(m_settings.text));
  m_bUseStamp = m_settings.fuse;
  m_nPosition = m_settings.fpos;
  // Only weight 700 checks Bold; e.g. a stored 600 loads unchecked and is later saved as 400.
  m_bBold = m_settings.fbold == kBoldWeight ? 1 : 0;
  m_bItalic = m_settings.fitalic;
  m_bUnderline = m_settings.funderline;
  // A stored size of 0 loads as 16; every other value is shown as stored.
  if (m_settings.fsize == 0) m_settings.fsize = kDefaultSize;
  m_sizeCombo->setEditText(QString::number(m_settings.fsize));
  SetDlgItemText(IDC_STAMP_OFFSET_X, QString::number(m_settings.foffx));
  SetDlgItemText(IDC_STAMP_OFFSET_Y, QString::number(m_settings.foffy));
  m_preview->setText(QString::fromStdString(m_settings.text));
  m_preview->SetStampColor(ColourFromValue(m_settings.fcolor));
  UpdatePreviewFont();
  // Pushes the members to the bound controls. OnCheckStamp then reads them back and enables the
  // stamp fields from the check box.
  UpdateData(false);
  OnCheckStamp();
  // Connected last, so filling the controls above does not run the handlers, e.g. the text handler
  // on SetDlgItemText.
  ConnectSignals();
  return true;
}

// Returns the installed families from imagekit; FillFontList sorts them and removes duplicates.
std::vector<std::string> CStampDlg::EnumerateFontFaces() const { return imagekit::InstalledFontFamilies(); }

void CStampDlg::FillFontList() {
  m_fontCombo->clear();
  std::vector<QString> faces;
  for (const std::string& face : EnumerateFontFaces()) faces.push_back(QString::fromStdString(face));
  // The list keeps its entries sorted without regard to case; equal names end up together.
  std::sort(faces.begin(), faces.end(), [](const QString& a, const QString& b) {
    const int order = a.compare(b, Qt::CaseInsensitive);
    // Names that are equal without regard to case are ordered by exact comparison, so exact
    // duplicates sit next to each other.
    return order != 0 ? order < 0 : a < b;
  });
  for (const QString& face : faces) m_fontCombo->addItem(face);
  // Each face once, and no vertical-writing ("@") faces.
  QString kept;
  // Walks backwards, so removing an item does not shift the indexes still to visit. kept holds the
  // last name kept, so each adjacent run of exact duplicates shrinks to one. E.g. "Arial",
  // "Arial", "arial" leaves "Arial" and "arial".
  for (int i = m_fontCombo->count() - 1; i >= 0; --i) {
    const QString face = m_fontCombo->itemText(i);
    if (face.contains(QLatin1Char('@')) || face == kept)
      m_fontCombo->removeItem(i);
    else
      kept = face;
  }
}

// Takes face and size from m_settings but style from the bound check members, so callers must
// refresh those members first.
void CStampDlg::UpdatePreviewFont() {
  imagekit::FontSpec font;
  font.face = m_settings.fname;
  font.height = m_settings.fsize;
  font.weight = m_bBold == 1 ? kBoldWeight : kNormalWeight;
  font.italic = static_cast<unsigned char>(m_bItalic) != 0;
  font.underline = static_cast<unsigned char>(m_bUnderline) != 0;
  m_preview->SetStampFont(font);
}

void CStampDlg::OnColor() {
  // Opens on the current colour; cancelling leaves fcolor unchanged.
  QColorDialog dialog(ColourFromValue(m_settings.fcolor), this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);  // the same dialog everywhere
  if (dialog.exec() != QDialog::Accepted) return;
  // The preview is set from the stored int form, so it shows exactly the colour that will be
  // saved.
  m_settings.fcolor = ValueFromColour(dialog.selectedColor());
  m_preview->SetStampColor(ColourFromValue(m_settings.fcolor));
}

void CStampDlg::OnCheckStamp() {
  // Reads the check box; the fields and labels follow its state.
  UpdateData(true);
  for (int id : kStampControls) GetDlgItem(id)->setEnabled(m_bUseStamp != 0);
  for (int id : kStampLabels) GetDlgItem(id)->setEnabled(m_bUseStamp != 0);
}

void CStampDlg::OnSelchangeFont() {
  UpdateData(true);
  // m_nFontIndex is -1 when nothing is selected, and then the face stays as it was. The name is
  // cut to 31 characters, the same width fname gets on reading.
  if (m_nFontIndex >= 0)
    m_settings.fname =
        platform::Utf8Prefix(m_fontCombo->itemText(m_nFontIndex).toStdString(), settings::kShortWidth);
  UpdatePreviewFont();
}

void CStampDlg::OnSelchangeFontSize(int index) {
  UpdateData(true);
  // Takes the chosen item's text, e.g. "14" gives 14.
  m_settings.fsize = LeadingNumber(m_sizeCombo->itemText(index));
  UpdatePreviewFont();
}

void CStampDlg::OnEditchangeFontSize() {
  UpdateData(true);
  // A partial or invalid entry, e.g. "" or "-", gives 0 here and keeps the previous size and
  // preview.
  const int size = LeadingNumber(m_sizeCombo->currentText().left(settings::kTextWidth));
  if (size <= 0) return;
  m_settings.fsize = size;
  UpdatePreviewFont();
}

void CStampDlg::OnChangeStampText() {
  UpdateData(true);
  // The preview shows at most 255 characters, the same width the text is cut to when saved.
  m_preview->setText(GetDlgItemText(IDC_STAMP_TEXT).left(settings::kTextWidth));
}

void CStampDlg::OnFontStyle() {
  // The style check boxes must be read first, because UpdatePreviewFont takes them from the
  // members.
  UpdateData(true);
  UpdatePreviewFont();
}

bool CStampDlg::eventFilter(QObject* watched, QEvent* event) {
  // Swallows any key press in the two offset edits that IsNumberEditKey refuses; all other events
  // and widgets go to the base page.
  if (event->type() == QEvent::KeyPress &&
      (watched == GetDlgItem(IDC_STAMP_OFFSET_X) || watched == GetDlgItem(IDC_STAMP_OFFSET_Y)) &&
      !IsNumberEditKey(*static_cast<QKeyEvent*>(event), false))
    return true;
  return CPropertyPage::eventFilter(watched, event);
}

void CStampDlg::WriteKey(const char* key, const QString& text) const {
  // Cut to kTextWidth characters before writing.
  WriteSettingTextCut(m_szProfilePath, settings::kStamp, key, text.toStdString());
}

void CStampDlg::WriteKey(const char* key, int value) const {
  // Stored as decimal text.
  WriteSettingInt(m_szProfilePath, settings::kStamp, key, value);
}

void CStampDlg::OnOK() {
  // Reads every bound control first, so the members written below match the page.
  UpdateData(true);
  using namespace settings;
  WriteKey(kText, GetDlgItemText(IDC_STAMP_TEXT));
  // The size and the offsets are saved as the text shown, not as parsed numbers.
  WriteKey(kFsize, m_sizeCombo->currentText());
  // With no font selected, the stored fname is left as it was.
  if (m_nFontIndex >= 0) WriteKey(kFname, m_fontCombo->itemText(m_nFontIndex));
  WriteKey(kFcolor, m_settings.fcolor);
  WriteKey(kFpos, m_nPosition);
  WriteKey(kFoffx, GetDlgItemText(IDC_STAMP_OFFSET_X));
  WriteKey(kFoffy, GetDlgItemText(IDC_STAMP_OFFSET_Y));
  WriteKey(kFuse, m_bUseStamp);
  // Bold is saved as a weight, 700 or 400, which is what OnInitDialog tests for.
  WriteKey(kFbold, m_bBold == 1 ? kBoldWeight : kNormalWeight);
  WriteKey(kFitalic, m_bItalic);
  WriteKey(kFunderline, m_bUnderline);
  // The base OK runs only after every key is written.
  CPropertyPage::OnOK();
}

}  // namespace app
