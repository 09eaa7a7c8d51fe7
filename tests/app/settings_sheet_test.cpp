/*
 * Tests what the convert window's Settings button opens and what those dialogs do to the profile
 * in a scratch configuration: the layout of the five-page image sheet, which keys OK writes, that
 * ending without OK writes nothing, and that the window reads the file again so the next run shows
 * the saved values. Settings creates the window, registers an action for the next modal dialog of
 * the given type, and clicks the button. ReadKeys parses the profile text into a map of sections
 * and keys so that files can be compared regardless of key order. A separate test checks each
 * page's geometry against its dialog template.
 */
#include "app/comn.h"
#include "app/convert_dlg.h"
#include "app/jp2_page.h"
#include "app/jpc_page.h"
#include "app/jpg_page.h"
#include "app/res/dialog_template.h"
#include "app/res/resource.h"
#include "app/stamp_dlg.h"
#include "app/txt_dlg.h"
#include "app_test_support.h"
#include "sheet_test_support.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <functional>
#include <map>
#include <sstream>

namespace app {
namespace {

using namespace res;
using test::ChooseEntry;
using Keys = std::map<std::string, std::map<std::string, std::string>>;  // section -> key -> value

// Every key of the file by section.
Keys ReadKeys(const std::string& text) {
  Keys keys;
  std::istringstream in(text);
  std::string line, section;
  // Lines before any section header are filed under an empty section name; a repeated key keeps
  // its last value.
  while (std::getline(in, line)) {
    if (line.size() > 1 && line.front() == '[') {
      // A header with no closing bracket gives npos minus one as the length, so the rest of the
      // line is taken.
      section = line.substr(1, line.find(']') - 1);
    } else if (const auto equals = line.find('='); equals != std::string::npos) {
      // The split happens at the first '=' only, so a value may itself contain '='.
      keys[section][line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return keys;
}

CPropertyPage* Page(CMyPropSheet& sheet, int index) {
  // Gives null when the tab at that index is not a property page.
  return qobject_cast<CPropertyPage*>(sheet.TabControl()->widget(index));
}

class SettingsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { config.WritableProfilePath(); }
  void Set(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, config.ProfilePath()));
  }
  std::string Bytes() const { return fenwolde::test::ReadFileBytes(config.ProfilePath()); }
  // Opens the settings through the Settings button and runs `act` on the sheet; the
  // window starts (reading the file) the first time.
  template <typename Window = CMyPropSheet, typename Act>
  void Settings(Act act) {
    window.Create();
    // Registered before the click so the action is in place when the modal dialog appears.
    test::WhenModal<Window>(act);
    window.GetDlgItem<QAbstractButton>(IDC_SETTINGS)->click();
  }

  test::ScratchConfig config;
  CConvertDlg window;
};

TEST_F(SettingsCommandTest, ImageSettingsSheetHasFivePagesAndOnlyOKAndCancel) {
  Settings([](CMyPropSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Image Settings");
    const QStringList tabs = {"Common", "Watermark", "JPEG", "JP2", "JPC"};
    // Fails at once on a different tab count, so the index loops below stay in range.
    ASSERT_EQ(sheet.TabControl()->count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sheet.TabControl()->tabText(i), tabs[i]);
    EXPECT_EQ(sheet.TabControl()->currentIndex(), 0);
    EXPECT_NE(qobject_cast<CComn*>(Page(sheet, 0)), nullptr);
    EXPECT_NE(qobject_cast<CStampDlg*>(Page(sheet, 1)), nullptr);
    EXPECT_NE(qobject_cast<CJpg*>(Page(sheet, 2)), nullptr);
    EXPECT_NE(qobject_cast<CJp2*>(Page(sheet, 3)), nullptr);
    EXPECT_NE(qobject_cast<CJpc*>(Page(sheet, 4)), nullptr);
    EXPECT_TRUE(Page(sheet, 0)->IsCreated());
    // Only the first page is built when the sheet opens; the others are built when first shown.
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(Page(sheet, i)->IsCreated()) << "built when first shown";

    QPushButton* ok = sheet.GetDlgItem(IDOK);
    QPushButton* cancel = sheet.GetDlgItem(IDCANCEL);
    // The help button is present but hidden, so only OK and Cancel show.
    EXPECT_TRUE(sheet.GetDlgItem(IDHELP)->isHidden());
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(ok->y(), cancel->y());
    EXPECT_LT(ok->geometry().right(), cancel->x());
    // OK and Cancel share one row below the tabs, OK to the left, and Cancel's right edge lines up
    // with the tab control's.
    EXPECT_EQ(cancel->geometry().right(), sheet.TabControl()->geometry().right()) << "at the right end";
    EXPECT_GT(ok->y(), sheet.TabControl()->geometry().bottom());
    // As the default button, OK is what Enter triggers.
    EXPECT_TRUE(ok->isDefault());
    sheet.reject();
  });
}

TEST_F(SettingsCommandTest, OKAfterOnlyTheFirstPageWritesOnlyTheNineCommonKeys) {
  Set("Set", "JQu", "60");
  Set("Set", "type", "1");
  // Keys that belong to other pages, and a general key, that must survive the OK.
  Set("Stamp", "text", "kept");
  const Keys before = ReadKeys(Bytes());
  // OK without touching anything, so only the first page, the one built at open, writes.
  Settings([](CMyPropSheet& sheet) { sheet.GetDlgItem(IDOK)->click(); });
  Keys expected = before;
  // The nine values written are the common defaults, the same as those read from a missing file.
  const std::map<std::string, std::string> common = {{"range", "1-5"}, {"prange", "0"},  {"each", "1"},
                                                     {"angle", "0"},   {"width", "594"}, {"height", "842"},
                                                     {"resize", "0"},  {"xdpi", "72"},   {"ydpi", "72"}};
  for (const auto& [key, value] : common) expected["Set"][key] = value;
  // The whole file is compared: JQu, type and the stamp text are unchanged and nothing else was
  // added.
  EXPECT_EQ(ReadKeys(Bytes()), expected);
}

// Every page changed, then the sheet ends without OK: Cancel, Escape or the close box.
TEST_F(SettingsCommandTest, SheetEndedWithoutOKWritesNothing) {
  Set("Set", "JQu", "60");
  Set("Stamp", "fuse", "0");
  // The exact bytes are kept so that any rewrite, even one with the same values, shows.
  const std::string before = Bytes();
  const std::function<void(CMyPropSheet&)> endings[] = {
      [](CMyPropSheet& s) { s.GetDlgItem(IDCANCEL)->click(); },
      [](CMyPropSheet& s) { QTest::keyClick(s.TabControl()->currentWidget(), Qt::Key_Escape); },
      [](CMyPropSheet& s) { s.close(); },
  };
  // Each ending gets its own run of the sheet, and each must leave the bytes untouched.
  for (const auto& end : endings) {
    Settings([&end](CMyPropSheet& sheet) {
      CPropertyPage* common = Page(sheet, 0);
      ChooseEntry(common->GetDlgItem<QComboBox>(IDC_PAGE_RANGE), 3);
      QTest::mouseClick(common->GetDlgItem(IDC_EACH_PDF), Qt::LeftButton);
      // Every page is switched to so that each is built and holds a change before the sheet ends.
      sheet.TabControl()->setCurrentIndex(1);
      QTest::mouseClick(Page(sheet, 1)->GetDlgItem(IDC_STAMP_USE), Qt::LeftButton);
      sheet.TabControl()->setCurrentIndex(2);
      QTest::keyClick(Page(sheet, 2)->GetDlgItem(IDC_JPEG_QUALITY), Qt::Key_PageDown);
      sheet.TabControl()->setCurrentIndex(3);
      ChooseEntry(Page(sheet, 3)->GetDlgItem<QComboBox>(IDC_JP2_COLOR), 1);
      sheet.TabControl()->setCurrentIndex(4);
      ChooseEntry(Page(sheet, 4)->GetDlgItem<QComboBox>(IDC_JPC_COLOR), 1);
      end(sheet);
    });
    EXPECT_EQ(Bytes(), before);
  }
}

// The next run of the sheet shows what the last one wrote: the window read it back.
TEST_F(SettingsCommandTest, OKMakesTheWindowReadTheSettingsAgain) {
  Settings([](CMyPropSheet& sheet) {
    ChooseEntry(Page(sheet, 0)->GetDlgItem<QComboBox>(IDC_ROTATE), 1);
    sheet.TabControl()->setCurrentIndex(1);
    QTest::mouseClick(Page(sheet, 1)->GetDlgItem(IDC_STAMP_USE), Qt::LeftButton);
    sheet.TabControl()->setCurrentIndex(2);
    // The key press changes the slider before OK writes it.
    QTest::keyClick(Page(sheet, 2)->GetDlgItem(IDC_JPEG_QUALITY), Qt::Key_PageUp);  // 75 -> 65
    QTest::mouseClick(Page(sheet, 2)->GetDlgItem(IDC_BASELINE), Qt::LeftButton);
    // The JP2 page is skipped, so it is never built and its key is not written.
    sheet.TabControl()->setCurrentIndex(4);
    ChooseEntry(Page(sheet, 4)->GetDlgItem<QComboBox>(IDC_JPC_COLOR), 1);
    sheet.GetDlgItem(IDOK)->click();
  });
  // The window reads the file again after OK, so this run starts from the saved values.
  Settings([](CMyPropSheet& sheet) {
    EXPECT_EQ(Page(sheet, 0)->GetDlgItem<QComboBox>(IDC_ROTATE)->currentText(), "90");
    sheet.TabControl()->setCurrentIndex(1);
    EXPECT_TRUE(Page(sheet, 1)->GetDlgItem<QCheckBox>(IDC_STAMP_USE)->isChecked());
    sheet.TabControl()->setCurrentIndex(2);
    EXPECT_EQ(Page(sheet, 2)->GetDlgItem<QSlider>(IDC_JPEG_QUALITY)->value(), 65);
    EXPECT_TRUE(Page(sheet, 2)->GetDlgItem<QRadioButton>(IDC_BASELINE)->isChecked());
    sheet.TabControl()->setCurrentIndex(4);
    EXPECT_EQ(Page(sheet, 4)->GetDlgItem<QComboBox>(IDC_JPC_COLOR)->currentText(), "256 Grays");
    sheet.reject();
  });
  // The file holds the same values the second run showed.
  const ImageSettings image = ReadImageSettings(config.ProfilePath());
  EXPECT_EQ(image.angle, 90);
  EXPECT_EQ(image.JQu, 65);
  EXPECT_EQ(image.JMod, 1);
  EXPECT_EQ(image.jpcc, "256 Grays");
  EXPECT_EQ(image.jp2c, "True Color") << "the JP2 page was not shown";
  EXPECT_EQ(ReadStampSettings(config.ProfilePath()).fuse, 1);
}

TEST_F(SettingsCommandTest, TextFormatOpensTheTextSettings) {
  Set("Txt", "txtmode", "1");
  // The raw choice with no page break, which the first dialog checks against.
  Set("Txt", "txtpagebreak", "0");
  window.Create();
  // With this format chosen, the Settings button opens the text dialog instead of the sheet.
  ChooseEntry(window.GetDlgItem<QComboBox>(IDC_FORMAT), 3);
  // The window read the text settings at start; Cancel writes nothing.
  const std::string before = Bytes();
  Settings<CTxtDlg>([](CTxtDlg& dialog) {
    EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(IDC_TXT_RAW)->isChecked());
    EXPECT_FALSE(dialog.GetDlgItem<QCheckBox>(IDC_TXT_PAGE_BREAK)->isChecked());
    QTest::mouseClick(dialog.GetDlgItem(IDC_TXT_PAGE_BREAK), Qt::LeftButton);
    // The toggled page break is thrown away by Cancel.
    dialog.GetDlgItem<QPushButton>(IDCANCEL)->click();
  });
  EXPECT_EQ(Bytes(), before);
  // Layout and page break chosen, then kept with OK.
  Settings<CTxtDlg>([](CTxtDlg& dialog) {
    QTest::mouseClick(dialog.GetDlgItem(IDC_TXT_LAYOUT), Qt::LeftButton);
    QTest::mouseClick(dialog.GetDlgItem(IDC_TXT_PAGE_BREAK), Qt::LeftButton);
    dialog.GetDlgItem<QPushButton>(IDOK)->click();
  });
  Settings<CTxtDlg>([](CTxtDlg& dialog) {  // read back by the window
    EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(IDC_TXT_LAYOUT)->isChecked());
    EXPECT_TRUE(dialog.GetDlgItem<QCheckBox>(IDC_TXT_PAGE_BREAK)->isChecked());
    dialog.reject();
  });
  // The layout choice is stored as txtmode 0 and the page break as 1.
  EXPECT_EQ(ReadKeys(Bytes())["Txt"],
            (std::map<std::string, std::string>{{"txtmode", "0"}, {"txtpagebreak", "1"}}));
}

// Each page shown in the sheet lies whole inside it, its controls where its template puts
// them; the pictures are saved for a look.
TEST(SettingsSheetLayout, PagesSitWhereTheirTemplatesPutThem) {
  test::ScratchProfile profile;
  const ImageSettings image;
  const StampSettings stamp;
  CComn common;
  CStampDlg watermark;
  CJpg jpeg;
  CJp2 jp2;
  CJpc jpc;
  // The pages get their settings and profile path before being shown in the sheet.
  common.SetSettings(&image, profile.Path());
  watermark.SetSettings(&stamp, profile.Path());
  for (CImageSettingsPage* page :
       {static_cast<CImageSettingsPage*>(&jpeg), static_cast<CImageSettingsPage*>(&jp2),
        static_cast<CImageSettingsPage*>(&jpc)})
    page->SetSettings(&image, profile.Path());
  // Shows all five pages in one sheet.
  test::ShownSheet shown({&common, &watermark, &jpeg, &jp2, &jpc});
  const struct {
    CPropertyPage* page;
    const DialogTemplate& tmpl;
    const char* picture;
  } pages[] = {{&common, CommonPageTemplate(), "sheet_common.png"},
               {&watermark, WatermarkPageTemplate(), "sheet_watermark.png"},
               {&jpeg, JpegPageTemplate(), "sheet_jpeg.png"},
               {&jp2, Jp2PageTemplate(), "sheet_jp2.png"},
               {&jpc, JpcPageTemplate(), "sheet_jpc.png"}};
  for (int i = 0; i < 5; ++i) {
    shown.ShowPage(i);
    CPropertyPage& page = *pages[i].page;
    // The visible part of the page equals its whole rectangle, so the sheet clips none of it.
    EXPECT_EQ(page.visibleRegion().boundingRect(), page.rect()) << pages[i].picture << ": not clipped";
    // Compares each control's place with the template and saves the page picture under the given
    // name.
    test::ExpectTemplateLayout(page, pages[i].tmpl, pages[i].picture);
  }
  const QRect tabs = shown.Sheet().TabControl()->geometry();
  // The tab control lies entirely inside the sheet.
  EXPECT_TRUE(shown.Sheet().rect().contains(tabs));
  test::SaveForALook(shown.Sheet(), "sheet.png");
}

}  // namespace
}  // namespace app
