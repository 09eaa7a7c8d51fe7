/*
 * Tests the watermark settings page, each test writing Stamp keys into a scratch Profile.ini and
 * showing the page alone in an offscreen sheet. Each test then drives the controls the way a user
 * would and checks the controls, the preview's font and drawing, and the keys that OK writes. The
 * settings are read from the file before the page is built, so every Set must come before Open or
 * SetSettings. ListedFontsPage swaps the installed fonts for a fixed list so that face matching
 * can be checked. InkOf and InkRows find where the preview's rendered image has pixels that are
 * not fully transparent.
 */
#include "app/stamp_dlg.h"

#include "app/controls/stamp_preview.h"
#include "app/res/resource.h"
#include "sheet_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>

namespace app {
namespace {

using namespace res;
using test::ChooseEntry;

// A watermark page whose font list comes from the test instead of the installed fonts.
class ListedFontsPage : public CStampDlg {
 public:
  explicit ListedFontsPage(std::vector<std::string> faces) : m_faces(std::move(faces)) {}

 protected:
  // Returns the list exactly as given, duplicates and '@' names included, so whatever the combo
  // shows is the page's own cleanup.
  std::vector<std::string> EnumerateFontFaces() const override { return m_faces; }

 private:
  std::vector<std::string> m_faces;
};

// Eight names, unsorted, with Verdana and Arial twice each and two '@' faces; sorting, dropping
// duplicates and dropping '@' names all have to happen to reach the four entries expected below.
const std::vector<std::string> kFacesWithArial = {"Verdana", "@Arial Unicode MS", "Arial",  "Arial Black",
                                                  "Arial",   "@Batang",           "Batang", "Verdana"};

// Texts in list order, so comparing with a QStringList checks the order as well.
QStringList Entries(const QComboBox& combo) {
  QStringList entries;
  for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
  return entries;
}

// Where the preview drew: the box around every painted pixel, and how many there are.
struct Ink {
  // Starts as a null QRect, which adds nothing to a union, so the first painted pixel's 1×1
  // rectangle becomes the box.
  QRect box;
  int pixels = 0;
  // Full ARGB values; qRgb has alpha 255, so expecting exactly one qRgb colour also requires every
  // painted pixel to be opaque.
  QSet<QRgb> colours;
};
Ink InkOf(const QImage& picture) {
  Ink ink;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) != 0) {
        ink.box |= QRect(x, y, 1, 1);
        ++ink.pixels;
        ink.colours.insert(picture.pixel(x, y));
      }
  return ink;
}
// Rows of the picture that hold ink.
std::vector<bool> InkRows(const QImage& picture) {
  // A row turns true at its first pixel with nonzero alpha, and the || keeps it true for the rest
  // of the row.
  std::vector<bool> rows(picture.height());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) rows[y] = rows[y] || qAlpha(picture.pixel(x, y)) != 0;
  return rows;
}

class StampPageTest : public ::testing::Test {
 protected:
  // Reads the Stamp section as it stands now; an ASSERT failing here returns only from Open, not
  // from the calling test.
  void Open(CStampDlg& page) {
    sheet = test::ShowInSheet(page, profile.Stamp(), profile.Path());
    ASSERT_TRUE(page.IsCreated());
  }
  // "<missing>" marks a key the page never wrote.
  std::string Stamp(const char* key) { return profile.Get("Stamp", key); }

  test::ScratchProfile profile;
  std::unique_ptr<test::ShownSheet> sheet;
};

// Uses the real font enumeration and expects DejaVu Sans to be installed; strict less-than between
// neighbours, ignoring case, proves both ascending order and that no two entries are equal
// ignoring case.
TEST_F(StampPageTest, InstalledFontsAreListedOnceSortedWithoutVerticalFaces) {
  CStampDlg page;
  Open(page);
  const QStringList faces = Entries(*page.GetDlgItem<QComboBox>(IDC_STAMP_FONT));
  ASSERT_FALSE(faces.isEmpty());
  EXPECT_TRUE(faces.contains("DejaVu Sans"));
  for (qsizetype i = 0; i < faces.size(); ++i) {
    EXPECT_FALSE(faces[i].contains('@')) << faces[i].toStdString();
    if (i > 0) {
      EXPECT_LT(faces[i - 1].compare(faces[i], Qt::CaseInsensitive), 0) << faces[i].toStdString();
    }
  }
}

TEST_F(StampPageTest, ListedFacesAreCleanedOfDuplicatesAndVerticalFaces) {
  ListedFontsPage page(kFacesWithArial);
  Open(page);
  EXPECT_EQ(Entries(*page.GetDlgItem<QComboBox>(IDC_STAMP_FONT)),
            QStringList({"Arial", "Arial Black", "Batang", "Verdana"}));
}

// The stored face is matched, ignoring case, against the beginning of each entry: "ARIAL B"
// selects "Arial Black". The preview keeps the stored spelling, while OK writes the list's
// spelling. "Helvetica" matches nothing and falls back to Arial.
TEST_F(StampPageTest, StoredFaceIsFoundByItsBeginningElseArial) {
  const struct {
    const char* stored;
    const char* selected;
    const char* previewFace;  // the stored face, or Arial when it was not found
  } cases[] = {{"verdana", "Verdana", "verdana"},
               {"ARIAL B", "Arial Black", "ARIAL B"},
               {"Helvetica", "Arial", "Arial"},
               {"", "Arial", ""}};
  // Each case gets its own file, settings and sheet; `shown` is declared after `page`, so the
  // sheet is destroyed first, as the helper requires.
  for (const auto& c : cases) {
    test::ScratchProfile file;
    file.Set("Stamp", "fname", c.stored);
    const StampSettings settings = file.Stamp();
    ListedFontsPage page(kFacesWithArial);
    page.SetSettings(&settings, file.Path());
    test::ShownSheet shown({&page});
    EXPECT_EQ(page.GetDlgItem<QComboBox>(IDC_STAMP_FONT)->currentText(), c.selected) << c.stored;
    EXPECT_EQ(page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW)->StampFont().face, c.previewFace);
    shown.PressOK();
    EXPECT_EQ(file.Get("Stamp", "fname"), c.selected) << c.stored;
  }
}

// With neither a match nor an Arial entry, no entry is selected and the preview still uses Arial,
// yet OK leaves the stored face untouched.
TEST_F(StampPageTest, WithoutArialNoFaceIsSelectedAndTheFaceKeyStays) {
  profile.Set("Stamp", "fname", "Helvetica");
  ListedFontsPage page({"Batang", "Verdana"});
  Open(page);
  EXPECT_EQ(page.GetDlgItem<QComboBox>(IDC_STAMP_FONT)->currentIndex(), -1);
  EXPECT_EQ(page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW)->StampFont().face, "Arial");
  sheet->PressOK();
  EXPECT_EQ(Stamp("fname"), "Helvetica");
}

TEST_F(StampPageTest, StampCheckEnablesEveryStampControlAndLabel) {
  CStampDlg page;
  Open(page);  // fuse 0
  // The check box itself stays enabled, while every one of these controls and labels follows its
  // state.
  const int ids[] = {IDC_STAMP_TEXT,       IDC_STAMP_FONT,       IDC_STAMP_SIZE,
                     IDC_STAMP_COLOR,      IDC_STAMP_POSITION,   IDC_STAMP_OFFSET_X,
                     IDC_STAMP_OFFSET_Y,   IDC_STAMP_PREVIEW,    IDC_STAMP_BOLD,
                     IDC_STAMP_ITALIC,     IDC_STAMP_UNDERLINE,  IDC_STAMP_TEXT_LABEL,
                     IDC_STAMP_FONT_LABEL, IDC_STAMP_SIZE_LABEL, IDC_STAMP_POSITION_LABEL,
                     IDC_STAMP_OFFX_LABEL, IDC_STAMP_OFFY_LABEL};
  for (int id : ids) EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
  auto* use = page.GetDlgItem<QCheckBox>(IDC_STAMP_USE);
  EXPECT_TRUE(use->isEnabled());
  QTest::mouseClick(use, Qt::LeftButton);
  for (int id : ids) EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
  sheet->PressOK();
  EXPECT_EQ(Stamp("fuse"), "1");
}

TEST_F(StampPageTest, WeightSizeAndOffsetsAsStored) {
  const struct {
    const char* fbold;
    bool ticked;
    const char* written;
  } weights[] = {{"700", true, "700"}, {"400", false, "400"}, {"800", false, "400"}, {"0", false, "400"}};
  for (const auto& w : weights) {
    test::ScratchProfile file;
    file.Set("Stamp", "fbold", w.fbold);
    // A stored size of 0 is shown, previewed and written as 16; the absent foffy shows as 0.
    file.Set("Stamp", "fsize", "0");
    file.Set("Stamp", "foffx", "-12");
    const StampSettings settings = file.Stamp();
    CStampDlg page;
    page.SetSettings(&settings, file.Path());
    test::ShownSheet shown({&page});
    EXPECT_EQ(page.GetDlgItem<QCheckBox>(IDC_STAMP_BOLD)->isChecked(), w.ticked) << w.fbold;
    EXPECT_EQ(page.GetDlgItemText(IDC_STAMP_SIZE), "16");
    EXPECT_EQ(page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW)->StampFont().height, 16);
    EXPECT_EQ(page.GetDlgItemText(IDC_STAMP_OFFSET_X), "-12");
    EXPECT_EQ(page.GetDlgItemText(IDC_STAMP_OFFSET_Y), "0");
    shown.PressOK();
    EXPECT_EQ(file.Get("Stamp", "fbold"), w.written) << w.fbold;
    EXPECT_EQ(file.Get("Stamp", "fsize"), "16");
  }
}

// 13 is not among the sixteen listed sizes, yet it fills the editable field and sets the preview
// height without adding an entry to the list.
TEST_F(StampPageTest, StoredSizeOutsideTheListIsShown) {
  profile.Set("Stamp", "fsize", "13");
  CStampDlg page;
  Open(page);
  EXPECT_EQ(page.GetDlgItemText(IDC_STAMP_SIZE), "13");
  EXPECT_EQ(page.GetDlgItem<QComboBox>(IDC_STAMP_SIZE)->count(), 16);
  EXPECT_EQ(page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW)->StampFont().height, 13);
}

TEST_F(StampPageTest, TypedSizeAboveZeroChangesThePreviewAnyTextIsWritten) {
  profile.Set("Stamp", "fuse", "1");
  CStampDlg page;
  Open(page);
  auto* size = page.GetDlgItem<QComboBox>(IDC_STAMP_SIZE);
  auto* preview = page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW);
  const QImage before = preview->RenderText();
  // None of these reaches the preview, which keeps height 16 and an identical image; each goes
  // into a cleared field, so the last one, "abc", is what OK writes as typed.
  for (const char* typed : {"0", "-5", "abc"}) {
    size->lineEdit()->clear();
    QTest::keyClicks(size->lineEdit(), typed);
    EXPECT_EQ(preview->StampFont().height, 16) << typed;
    EXPECT_EQ(preview->RenderText(), before) << typed;
  }
  sheet->PressOK();
  EXPECT_EQ(Stamp("fsize"), "abc");
  EXPECT_EQ(profile.Stamp().fsize, 0) << "read back as 0, shown as 16 next time";

  size->lineEdit()->clear();
  // Only the leading digits count, so "30pt" gives 30; choosing from the list takes effect through
  // the activated notification that ChooseEntry sends.
  QTest::keyClicks(size->lineEdit(), "30pt");
  EXPECT_EQ(preview->StampFont().height, 30);
  ChooseEntry(size, 15);  // "72"
  EXPECT_EQ(preview->StampFont().height, 72);
}

TEST_F(StampPageTest, OffsetsTakeFourCharactersOfDigitsAndMinusOnly) {
  profile.Set("Stamp", "fuse", "1");
  CStampDlg page;
  Open(page);
  // Trace: "99999" stops at "9999", Backspace leaves "999", Shift+5 and the comma are refused,
  // Left and Home do not move the caret, and the keypad 1 is appended, giving "9991".
  for (int id : {IDC_STAMP_OFFSET_X, IDC_STAMP_OFFSET_Y}) {
    auto* edit = page.GetDlgItem<QLineEdit>(id);
    edit->clear();
    QTest::keyClicks(edit, "-12");
    EXPECT_EQ(edit->text(), "-12");
    edit->clear();
    QTest::keyClicks(edit, "99999");
    EXPECT_EQ(edit->text(), "9999") << "a fifth character is refused";
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_5, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Comma);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), "9991") << "only Backspace and the keypad digit arrived, at the end";
  }
  // None of the keys typed into the edits closed the sheet.
  EXPECT_TRUE(sheet->Sheet().isVisible());
  sheet->PressOK();
  EXPECT_EQ(Stamp("foffx"), "9991");
  EXPECT_EQ(Stamp("foffy"), "9991");
}

TEST_F(StampPageTest, PreviewDrawsEachLineCentredInTheStampColour) {
  profile.Set("Stamp", "fuse", "1");
  profile.Set("Stamp", "fname", "DejaVu Sans");
  // The low byte is red and the third byte is blue: 16711680 is 0xFF0000, which gives qRgb(0, 0,
  // 255).
  profile.Set("Stamp", "fcolor", "16711680");  // blue
  profile.Set("Stamp", "fsize", "14");
  CStampDlg page;
  Open(page);
  auto* preview = page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW);
  auto* text = page.GetDlgItem<QPlainTextEdit>(IDC_STAMP_TEXT);
  text->clear();
  QTest::keyClicks(text, "WWWW");
  QTest::keyClick(text, Qt::Key_Return);  // a new line, not the sheet's OK
  QTest::keyClicks(text, "ii");
  EXPECT_TRUE(sheet->Sheet().isVisible());
  // The preview joins the text's lines with "\n".
  EXPECT_EQ(preview->text(), "WWWW\nii");
  const QImage picture = preview->RenderText();
  const Ink ink = InkOf(picture);
  ASSERT_GT(ink.pixels, 0);
  EXPECT_EQ(ink.colours, QSet<QRgb>({qRgb(0, 0, 255)}));
  // Two bands of rows, the second within the second line's 14 pixels.
  const std::vector<bool> rows = InkRows(picture);
  // With size 14, the first line's ink lies in rows 0–13, the second in rows 14–27, and nothing is
  // drawn below row 27.
  EXPECT_TRUE(std::any_of(rows.begin(), rows.begin() + 14, [](bool r) { return r; }));
  EXPECT_TRUE(std::any_of(rows.begin() + 14, rows.begin() + 28, [](bool r) { return r; }));
  EXPECT_TRUE(std::none_of(rows.begin() + 28, rows.end(), [](bool r) { return r; }));
  // Each line centred: the wide first line and the narrow second have the same middle.
  const QImage first = picture.copy(0, 0, picture.width(), 14);
  const QImage second = picture.copy(0, 14, picture.width(), 14);
  const QRect a = InkOf(first).box, b = InkOf(second).box;
  EXPECT_NEAR(a.center().x(), picture.width() / 2, 2);
  EXPECT_NEAR(b.center().x(), picture.width() / 2, 2);
  // "WWWW" is more than three times as wide as "ii", so matching centres mean each line is centred
  // on its own.
  EXPECT_GT(a.width(), 3 * b.width());

  // Bold, italic and underline change what is drawn; a larger size draws larger.
  for (int id : {IDC_STAMP_BOLD, IDC_STAMP_ITALIC, IDC_STAMP_UNDERLINE}) {
    QTest::mouseClick(page.GetDlgItem(id), Qt::LeftButton);
    // A second click restores the exact first image, so each style box changes only its own
    // attribute.
    EXPECT_NE(preview->RenderText(), picture) << id;
    QTest::mouseClick(page.GetDlgItem(id), Qt::LeftButton);
    EXPECT_EQ(preview->RenderText(), picture) << id;
  }
  // Two clicks on Bold leave the weight at 400 again.
  EXPECT_EQ(preview->StampFont().weight, 400);
  ChooseEntry(page.GetDlgItem<QComboBox>(IDC_STAMP_SIZE), 7);  // "18"
  // Index 7 is 18, so the first line's ink within 18 rows must be taller than it was at 14.
  EXPECT_GT(InkOf(preview->RenderText().copy(0, 0, picture.width(), 18)).box.height(), a.height());

  sheet->PressOK();
  // Only the first line reaches the file.
  EXPECT_EQ(Stamp("text"), "WWWW") << "a profile value ends at the line break";
}

// The page's preview and the pages' stamp come from the same text drawing, so a text in
// scripts the chosen face lacks shows in the preview as it will on the pages.
TEST_F(StampPageTest, PreviewShowsMixedScriptsAsThePagesGetThem) {
  const QString mixed = QString::fromUtf8("\u00dcberpr\u00fcft \u691c\u67fb");
  // Each face must be kept as stored (checked just below) for the comparison with the page drawing
  // to be meaningful.
  for (const char* face : {"Nimbus Sans", "DejaVu Sans", "Droid Sans Fallback"}) {
    profile.Set("Stamp", "fuse", "1");
    profile.Set("Stamp", "fname", face);
    profile.Set("Stamp", "fsize", "20");
    CStampDlg page;
    Open(page);
    auto* preview = page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW);
    ASSERT_EQ(preview->StampFont().face, face);
    page.GetDlgItem<QPlainTextEdit>(IDC_STAMP_TEXT)->setPlainText(mixed);
    const QImage picture = preview->RenderText();
    // The stamp as the pages get it, centred in a mask of the box's size.
    const imagekit::FontSpec font = preview->StampFont();
    const imagekit::TextExtent extent = imagekit::MeasureText(mixed.toStdString(), font);
    imagekit::Image stamp;
    // The reference stamp is drawn into a 24-bit image of the preview's size, centred by the
    // measured width.
    ASSERT_TRUE(stamp.Create(picture.width(), picture.height(), 24));
    ASSERT_TRUE(imagekit::DrawText(stamp, (picture.width() - extent.width) / 2, extent.height - 1,
                                   mixed.toStdString(), imagekit::PaletteEntry{255, 255, 255, 0}, font));
    int differ = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        differ += (qAlpha(picture.pixel(x, y)) != 0) != (stamp.Row(picture.height() - 1 - y)[3 * x] != 0);
    EXPECT_EQ(differ, 0) << face;
    // Both scripts show: ink reaches both ends of the measured text.
    const QRect ink = InkOf(picture).box;
    const int left = (picture.width() - extent.width) / 2;
    // Allows a few pixels of slack at each end of the measured extent.
    EXPECT_LE(ink.left(), left + 3) << face;
    EXPECT_GE(ink.right(), left + extent.width - 4) << face;
    // Each iteration's page goes out of scope at the end of the loop body, so the sheet holding it
    // has to go first.
    sheet.reset();
  }
}

// With the stamp off, the preview still draws the text, but not in the stored red.
TEST_F(StampPageTest, DisabledPreviewIsGreyed) {
  CStampDlg page;
  Open(page);  // fuse 0, red
  const Ink ink = InkOf(page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW)->RenderText());
  ASSERT_GT(ink.pixels, 0) << "\"watermark\" in the default face";
  EXPECT_FALSE(ink.colours.contains(qRgb(255, 0, 0)));
}

TEST_F(StampPageTest, ColourDialogStartsAtTheStoredColourAndCancelKeepsIt) {
  profile.Set("Stamp", "fuse", "1");
  profile.Set("Stamp", "fcolor", "32768");  // green 128
  CStampDlg page;
  Open(page);
  auto* preview = page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW);
  QColor offered;
  // The zero-delay timer is set before the click, so the callback runs inside the colour dialog's
  // modal loop.
  test::WhenModal<QColorDialog>([&offered](QColorDialog& dialog) {
    offered = dialog.currentColor();
    dialog.setCurrentColor(Qt::yellow);
    dialog.reject();
  });
  QTest::mouseClick(page.GetDlgItem(IDC_STAMP_COLOR), Qt::LeftButton);
  // 32768 is 0x008000, green 128, and rejecting the dialog keeps both the page colour and the
  // preview at that value.
  EXPECT_EQ(offered, QColor(0, 128, 0));
  EXPECT_EQ(page.StampColour(), 32768);
  EXPECT_EQ(preview->StampColor(), QColor(0, 128, 0));

  test::WhenModal<QColorDialog>([](QColorDialog& dialog) {
    dialog.setCurrentColor(QColor(1, 2, 3));
    dialog.accept();
  });
  QTest::mouseClick(page.GetDlgItem(IDC_STAMP_COLOR), Qt::LeftButton);
  // QColor(1, 2, 3) is stored with red in the low byte as 0x030201, which is written as the
  // decimal 197121.
  EXPECT_EQ(page.StampColour(), 0x030201);
  EXPECT_TRUE(InkOf(preview->RenderText()).colours.contains(qRgb(1, 2, 3)));
  sheet->PressOK();
  EXPECT_EQ(Stamp("fcolor"), "197121");
}

// A fresh profile supplies the defaults (colour 255, offsets 0, italic 0), and OK must write all
// eleven keys, including the untouched ones.
TEST_F(StampPageTest, OKWritesTheElevenKeys) {
  CStampDlg page;
  Open(page);
  auto* fonts = page.GetDlgItem<QComboBox>(IDC_STAMP_FONT);
  ChooseEntry(fonts, fonts->findText("DejaVu Serif"));
  EXPECT_EQ(page.GetDlgItem<CStampPreview>(IDC_STAMP_PREVIEW)->StampFont().face, "DejaVu Serif");
  QTest::mouseClick(page.GetDlgItem(IDC_STAMP_USE), Qt::LeftButton);
  page.GetDlgItem<QPlainTextEdit>(IDC_STAMP_TEXT)->setPlainText("Draft");
  ChooseEntry(page.GetDlgItem<QComboBox>(IDC_STAMP_POSITION), 8);
  QTest::mouseClick(page.GetDlgItem(IDC_STAMP_BOLD), Qt::LeftButton);
  QTest::mouseClick(page.GetDlgItem(IDC_STAMP_UNDERLINE), Qt::LeftButton);
  ChooseEntry(page.GetDlgItem<QComboBox>(IDC_STAMP_SIZE), 12);  // "28"
  sheet->PressOK();
  const StampSettings written = profile.Stamp();
  EXPECT_EQ(written.fuse, 1);
  EXPECT_EQ(written.text, "Draft");
  EXPECT_EQ(written.fpos, 8) << "Center of the page";
  // Ticking Bold writes 700.
  EXPECT_EQ(written.fbold, 700);
  EXPECT_EQ(written.fitalic, 0);
  EXPECT_EQ(written.funderline, 1);
  EXPECT_EQ(written.fsize, 28);
  EXPECT_EQ(written.fcolor, 255);
  EXPECT_EQ(written.foffx, 0);
  EXPECT_EQ(written.foffy, 0);
  EXPECT_EQ(written.fname, "DejaVu Serif");
  for (const char* key : {"text", "fsize", "fname", "fcolor", "fpos", "foffx", "foffy", "fuse", "fbold",
                          "fitalic", "funderline"})
    EXPECT_NE(Stamp(key), "<missing>") << key;
}

TEST_F(StampPageTest, TextIsWrittenUpTo255Characters) {
  CStampDlg page;
  Open(page);
  // The 300 characters are truncated to 255 characters rather than to 255 UTF-8 bytes, since each
  // é takes two bytes.
  page.GetDlgItem<QPlainTextEdit>(IDC_STAMP_TEXT)->setPlainText(QString(300, QChar(0xE9)));  // é
  sheet->PressOK();
  EXPECT_EQ(QString::fromStdString(Stamp("text")), QString(255, QChar(0xE9)));
}

}  // namespace
}  // namespace app
