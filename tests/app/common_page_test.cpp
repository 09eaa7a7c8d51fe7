/*
 * Tests the common settings page (CComn) against a scratch profile whose keys sit in the "Set"
 * section. A test stores keys, opens the page in a sheet, reads or drives its controls, presses OK
 * and then reads the keys the page wrote back. The fixture gives every test one profile, one page
 * and one sheet; the order that matters is storing keys first, then Open, then input, then
 * PressOK, then reading the keys.
 */
#include "app/comn.h"

#include "app/res/resource.h"
#include "sheet_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace app {
namespace {

using namespace res;
using test::ChooseEntry;

// Members are destroyed in reverse order of declaration: the sheet first, then the page, then the
// profile.
class CommonPageTest : public ::testing::Test {
 protected:
  // The page shown in a sheet with what the file holds.
  void Open() {
    // The page gets the settings from profile.Image() at this call, so a key stored after Open
    // does not reach the controls.
    sheet = test::ShowInSheet(page, profile.Image(), profile.Path());
    ASSERT_TRUE(page.IsCreated());
  }
  QLineEdit* Edit(int id) { return page.GetDlgItem<QLineEdit>(id); }
  QComboBox* Combo(int id) { return page.GetDlgItem<QComboBox>(id); }
  std::string Set(const char* key) { return profile.Get("Set", key); }

  test::ScratchProfile profile;
  CComn page;
  std::unique_ptr<test::ShownSheet> sheet;
};

TEST_F(CommonPageTest, ShowsTheStoredSettings) {
  profile.Set("Set", "prange", "1");
  profile.Set("Set", "range", "2-4,9");
  profile.Set("Set", "xdpi", "120");
  profile.Set("Set", "ydpi", "300");
  profile.Set("Set", "angle", "270");
  profile.Set("Set", "resize", "1");
  profile.Set("Set", "width", "800");
  profile.Set("Set", "height", "600");
  profile.Set("Set", "each", "0");
  Open();
  // A stored prange of "1" selects entry 1, the custom range, which is what enables the range edit
  // and its example.
  EXPECT_EQ(Combo(IDC_PAGE_RANGE)->currentText(), "Custom page range");
  EXPECT_EQ(page.GetDlgItemText(IDC_CUSTOM_RANGE), "2-4,9");
  EXPECT_TRUE(Edit(IDC_CUSTOM_RANGE)->isEnabled());
  EXPECT_TRUE(page.GetDlgItem(IDC_RANGE_EXAMPLE)->isEnabled());
  // A value of 120 is not among the combo's entries, but it still shows as the combo's text.
  EXPECT_EQ(page.GetDlgItemText(IDC_XDPI), "120") << "shown although not an entry";
  EXPECT_EQ(page.GetDlgItemText(IDC_YDPI), "300");
  EXPECT_EQ(Combo(IDC_ROTATE)->currentText(), "270");
  EXPECT_TRUE(page.GetDlgItem<QCheckBox>(IDC_RESIZE)->isChecked());
  EXPECT_EQ(page.GetDlgItemText(IDC_WIDTH), "800");
  EXPECT_EQ(page.GetDlgItemText(IDC_HEIGHT), "600");
  for (int id : {IDC_WIDTH, IDC_HEIGHT, IDC_WIDTH_LABEL, IDC_HEIGHT_LABEL})
    EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
  EXPECT_FALSE(page.GetDlgItem<QCheckBox>(IDC_EACH_PDF)->isChecked());

  sheet->PressOK();  // written back as shown
  const char* keys[] = {"prange", "range", "xdpi", "ydpi", "angle", "resize", "width", "height", "each"};
  const char* values[] = {"1", "2-4,9", "120", "300", "270", "1", "800", "600", "0"};
  // The keys and values line up by index, so each of the nine keys must be read back exactly as it
  // was stored.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Set(keys[i]), values[i]) << keys[i];
}

// A stored rotation selects the first entry that begins with it; none leaves the key alone.
TEST_F(CommonPageTest, RotationIsTheFirstEntryBeginningWithTheStoredAngle) {
  // Tracing the cases: "1" matches "180" before any other entry, and "9" matches "90". "45" and
  // "-90" begin no entry, so the combo shows no current entry and the key is written back
  // unchanged.
  const struct {
    const char* stored;
    const char* shown;
    const char* written;
  } cases[] = {{"45", "", "45"}, {"1", "180", "180"}, {"9", "90", "90"}, {"-90", "", "-90"}, {"0", "0", "0"}};
  for (const auto& c : cases) {
    // Each case builds its own profile, page and sheet, so a choice made in one case cannot carry
    // over into the next.
    test::ScratchProfile file;
    file.Set("Set", "angle", c.stored);
    const ImageSettings settings = file.Image();
    CComn rotation;
    rotation.SetSettings(&settings, file.Path());
    test::ShownSheet shown({&rotation});
    auto* combo = rotation.GetDlgItem<QComboBox>(IDC_ROTATE);
    EXPECT_EQ(combo->currentText(), c.shown) << c.stored;
    // Empty shown text must go together with an index below zero, meaning no entry is selected.
    EXPECT_EQ(combo->currentIndex() < 0, *c.shown == '\0') << c.stored;
    shown.PressOK();
    EXPECT_EQ(file.Get("Set", "angle"), c.written) << c.stored;
  }
}

TEST_F(CommonPageTest, PageRangeOutsideTheListIsWrittenAsMinusOne) {
  profile.Set("Set", "prange", "7");
  Open();
  // prange "7" lies outside the list, so the combo has no current entry and both range controls
  // stay disabled.
  EXPECT_EQ(Combo(IDC_PAGE_RANGE)->currentIndex(), -1);
  EXPECT_FALSE(Edit(IDC_CUSTOM_RANGE)->isEnabled());
  EXPECT_FALSE(page.GetDlgItem(IDC_RANGE_EXAMPLE)->isEnabled());
  sheet->PressOK();
  EXPECT_EQ(Set("prange"), "-1");
}

TEST_F(CommonPageTest, CustomRangeEditFollowsTheChoiceAndKeepsItsText) {
  profile.Set("Set", "prange", "1");
  profile.Set("Set", "range", "3-5");
  Open();
  // Changing the choice only enables or disables the edit; its text "3-5" stays in place.
  ChooseEntry(Combo(IDC_PAGE_RANGE), 0);  // "All pages"
  EXPECT_FALSE(Edit(IDC_CUSTOM_RANGE)->isEnabled());
  EXPECT_FALSE(page.GetDlgItem(IDC_RANGE_EXAMPLE)->isEnabled());
  EXPECT_EQ(page.GetDlgItemText(IDC_CUSTOM_RANGE), "3-5");
  ChooseEntry(Combo(IDC_PAGE_RANGE), 1);
  EXPECT_TRUE(Edit(IDC_CUSTOM_RANGE)->isEnabled());
  ChooseEntry(Combo(IDC_PAGE_RANGE), 2);  // "Even pages"
  sheet->PressOK();
  EXPECT_EQ(Set("prange"), "2");
  // Entry 2 is saved as prange "2", and the range text is still written even though it is not
  // used.
  EXPECT_EQ(Set("range"), "3-5") << "written whatever the choice";
}

TEST_F(CommonPageTest, ResizeCheckEnablesTheSizes) {
  Open();
  auto* resize = page.GetDlgItem<QCheckBox>(IDC_RESIZE);
  ASSERT_FALSE(resize->isChecked());
  for (int id : {IDC_WIDTH, IDC_HEIGHT, IDC_WIDTH_LABEL, IDC_HEIGHT_LABEL})
    EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
  QTest::mouseClick(resize, Qt::LeftButton);
  for (int id : {IDC_WIDTH, IDC_HEIGHT, IDC_WIDTH_LABEL, IDC_HEIGHT_LABEL})
    EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
  // With no width or height key stored, the edits show 594 and 842.
  EXPECT_EQ(page.GetDlgItemText(IDC_WIDTH), "594");  // the defaults
  EXPECT_EQ(page.GetDlgItemText(IDC_HEIGHT), "842");
  sheet->PressOK();
  EXPECT_EQ(Set("resize"), "1");
}

TEST_F(CommonPageTest, SizesTakeFourDigitsAndResolutionsAnyText) {
  profile.Set("Set", "resize", "1");
  Open();
  Edit(IDC_WIDTH)->clear();
  QTest::keyClicks(Edit(IDC_WIDTH), "12345");
  // The width edit takes at most four characters, so the fifth digit "5" is dropped.
  EXPECT_EQ(page.GetDlgItemText(IDC_WIDTH), "1234");
  Edit(IDC_HEIGHT)->clear();
  QTest::keyClicks(Edit(IDC_HEIGHT), "6x0");
  // The non-digit "x" is refused, so "6x0" ends up as "60".
  EXPECT_EQ(page.GetDlgItemText(IDC_HEIGHT), "60");
  Combo(IDC_XDPI)->lineEdit()->clear();
  QTest::keyClicks(Combo(IDC_XDPI)->lineEdit(), "abc");
  Combo(IDC_YDPI)->lineEdit()->clear();
  QTest::keyClicks(Combo(IDC_YDPI)->lineEdit(), "30");  // typed, not completed to "300"
  sheet->PressOK();
  EXPECT_EQ(Set("width"), "1234");
  EXPECT_EQ(Set("height"), "60");
  EXPECT_EQ(Set("xdpi"), "abc");
  EXPECT_EQ(Set("ydpi"), "30");
  // The page writes "abc" unchanged; reading the profile back turns that xdpi into 72.
  EXPECT_EQ(profile.Image().xdpi, 72) << "the reader's clamp, not the page, mends it";
  // The xdpi combo keeps its seven entries after text is typed into it.
  EXPECT_EQ(Combo(IDC_XDPI)->count(), 7) << "typing adds no entry";
}

TEST_F(CommonPageTest, EmptySizeIsWrittenEmpty) {
  Open();
  Edit(IDC_WIDTH)->clear();
  sheet->PressOK();
  EXPECT_EQ(Set("width"), "");
}

TEST_F(CommonPageTest, CustomRangeEditTakesDigitsCommaMinusAndEditingKeysOnly) {
  profile.Set("Set", "prange", "1");
  profile.Set("Set", "range", "");
  Open();
  QLineEdit* range = Edit(IDC_CUSTOM_RANGE);
  QTest::keyClicks(range, "1,3,8-10");
  // The minus and the digit from the keypad are both accepted, so they add "-5".
  QTest::keyClick(range, Qt::Key_Minus, Qt::KeypadModifier);
  QTest::keyClick(range, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(range->text(), "1,3,8-10-5");
  QTest::keyClick(range, Qt::Key_Backspace);
  QTest::keyClick(range, Qt::Key_Backspace);
  EXPECT_EQ(range->text(), "1,3,8-10");

  // Refused: Shift with any key, letters (also with Ctrl), blanks, arrows, Home, End.
  QTest::keyClick(range, Qt::Key_8, Qt::ShiftModifier);
  // These keys arrive with Shift held and are refused whatever key they carry.
  QTest::keyClick(range, Qt::Key_Asterisk, Qt::ShiftModifier);
  QTest::keyClicks(range, "a; .");
  // Ctrl+A is refused, which is why no text is selected afterwards.
  QTest::keyClick(range, Qt::Key_A, Qt::ControlModifier);  // would select all
  QTest::keyClick(range, Qt::Key_Left);
  QTest::keyClick(range, Qt::Key_Home);
  QTest::keyClick(range, Qt::Key_End);
  // Left, Home and End were refused, so the cursor is still at the end and "2" is appended there.
  QTest::keyClick(range, Qt::Key_2);  // still lands at the end
  EXPECT_EQ(range->text(), "1,3,8-102");
  EXPECT_FALSE(range->hasSelectedText());
}

TEST_F(CommonPageTest, PastedRangeIsNotFiltered) {
  profile.Set("Set", "prange", "1");
  profile.Set("Set", "range", "");
  Open();
  QGuiApplication::clipboard()->setText("1-x,abc");
  // Pasting goes around the key filter, so letters that typing would refuse end up in the edit.
  Edit(IDC_CUSTOM_RANGE)->paste();  // what the edit's context menu does
  EXPECT_EQ(page.GetDlgItemText(IDC_CUSTOM_RANGE), "1-x,abc");
  sheet->PressOK();
  EXPECT_EQ(Set("range"), "1-x,abc");
}

TEST_F(CommonPageTest, LongTextsAreWrittenUpTo255Characters) {
  profile.Set("Set", "prange", "1");
  Open();
  // Both texts are 300 characters long; only the first 255 of each reach the profile.
  Edit(IDC_CUSTOM_RANGE)->setText(QString(300, '7'));
  Combo(IDC_XDPI)->setEditText(QString(300, '1'));
  sheet->PressOK();
  EXPECT_EQ(Set("range"), std::string(255, '7'));
  EXPECT_EQ(Set("xdpi"), std::string(255, '1'));
}

}  // namespace
}  // namespace app
