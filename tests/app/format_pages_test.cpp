/*
 * Works each image-format settings page inside a shown settings sheet against a scratch profile. A
 * case writes keys to the profile's "Set" section, opens a page, checks what its controls select
 * and enable, may drive them with keys or clicks, presses OK and reads back what was written.
 * OpenPage ties a page to its sheet, and Make gives one factory per page class, so one table
 * covers many classes. The colour pages share one lookup rule for the stored colour, and the JPEG
 * and TIFF pages add a quality slider and rules between their controls.
 */
#include "app/bmp_page.h"
#include "app/gif_page.h"
#include "app/jp2_page.h"
#include "app/jpc_page.h"
#include "app/jpg_page.h"
#include "app/pcx_page.h"
#include "app/png_page.h"
#include "app/ras_page.h"
#include "app/res/resource.h"
#include "app/tga_page.h"
#include "app/tiff_page.h"
#include "sheet_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <functional>
#include <memory>

namespace app {
namespace {

using namespace res;
using test::ChooseEntry;

// One page shown in a sheet with what the file holds.
struct OpenPage {
  // `page` is declared before `sheet`, so it is built first and *page is valid when ShowInSheet
  // takes it. The sheet is destroyed before the page it shows.
  OpenPage(const test::ScratchProfile& profile, std::unique_ptr<CImageSettingsPage> made)
      : page(std::move(made)), sheet(test::ShowInSheet(*page, profile.Image(), profile.Path())) {}
  template <typename Control = QWidget>
  Control* Item(int id) const {
    return page->GetDlgItem<Control>(id);
  }
  std::unique_ptr<CImageSettingsPage> page;
  std::unique_ptr<test::ShownSheet> sheet;
};

using Factory = std::function<std::unique_ptr<CImageSettingsPage>()>;
// Each call of the returned factory makes a new page of class Page.
template <typename Page>
Factory Make() {
  return [] { return std::make_unique<Page>(); };
}

// The stored text selects the first entry that begins with it, ignoring case: "256" gives "256
// Color" and "true color" gives "True Color". The empty text matches the first entry. When no
// entry begins with it (JP2 has no "256 Color"), nothing is selected, and OK writes the stored
// text back unchanged.
TEST(ColourPages, StoredColourSelectsTheFirstEntryBeginningWithIt) {
  const struct {
    Factory make;
    int list;
    const char* key;
    const char* stored;
    const char* shown;  // "" when nothing is selected
    const char* written;
  } cases[] = {
      {Make<CBmpp>(), IDC_BMP_COLOR, "bmpc", "256", "256 Color", "256 Color"},
      {Make<CJpg>(), IDC_JPEG_COLOR, "jpgc", "true color", "True Color", "True Color"},
      {Make<CJp2>(), IDC_JP2_COLOR, "jp2c", "256 Color", "", "256 Color"},
      {Make<CJpc>(), IDC_JPC_COLOR, "jpcc", "256 g", "256 Grays", "256 Grays"},
      {Make<CGif>(), IDC_GIF_COLOR, "gifc", "True Color", "", "True Color"},
      {Make<CPcx>(), IDC_PCX_COLOR, "pcxc", "B&W", "B&W", "B&W"},
      {Make<CPng>(), IDC_PNG_COLOR, "pngc", "16 g", "16 Grays", "16 Grays"},
      {Make<CTga>(), IDC_TGA_COLOR, "tgac", "16 Color", "", "16 Color"},
      {Make<CRas>(), IDC_RAS_COLOR, "rasc", "", "True Color", "True Color"},
  };
  for (const auto& c : cases) {
    // A new profile for each case, so keys from one case cannot reach the next.
    test::ScratchProfile profile;
    profile.Set("Set", c.key, c.stored);
    OpenPage open(profile, c.make());
    EXPECT_EQ(open.Item<QComboBox>(c.list)->currentText(), c.shown) << c.key;
    open.sheet->PressOK();
    EXPECT_EQ(profile.Get("Set", c.key), c.written) << c.key;
  }
}

// The caption is both the page's title and the sheet's first tab text. Each colour list's entry
// count differs by format, from 2 to 6.
TEST(ColourPages, EachShowsItsFormatAndItsColours) {
  const struct {
    Factory make;
    const char* caption;
    int list;
    int colours;
    const char* description;
  } cases[] = {
      {Make<CBmpp>(), "BMP", IDC_BMP_COLOR, 6, "The BMP file format, also known as bitmap"},
      {Make<CGif>(), "GIF", IDC_GIF_COLOR, 5, "The Graphics Interchange Format (GIF)"},
      {Make<CPcx>(), "PCX", IDC_PCX_COLOR, 6, "PCX is the native file format for PC Paintbrush"},
      {Make<CPng>(), "PNG", IDC_PNG_COLOR, 6,
       "Portable Network Graphics is a bitmapped image format that employs lossless data compression."},
      {Make<CTga>(), "TGA", IDC_TGA_COLOR, 3, "Truevision TGA, often referred to as TARGA"},
      {Make<CRas>(), "RAS", IDC_RAS_COLOR, 2, "The RAS file extension is related to Sun Raster format."},
      {Make<CJpc>(), "JPC", IDC_JPC_COLOR, 2, "JPC is an image file similar to JPEG-1"},
      {Make<CJp2>(), "JP2", IDC_JP2_COLOR, 2, "JPEG 2000 is an image compression standard"},
      {Make<CJpg>(), "JPEG", IDC_JPEG_COLOR, 2,
       "JPEG is a compression method specifically intended for continuous-tone images."},
      {Make<CTiff>(), "TIFF", IDC_TIFF_COLOR, 6,
       "Tagged Image File Format (abbreviated TIFF) is a file format"},
  };
  for (const auto& c : cases) {
    test::ScratchProfile profile;
    OpenPage open(profile, c.make());
    EXPECT_EQ(open.page->windowTitle(), c.caption);
    EXPECT_EQ(open.sheet->Sheet().TabControl()->tabText(0), c.caption);
    EXPECT_TRUE(open.page->GetDlgItemText(IDC_DESCRIPTION).startsWith(c.description)) << c.caption;
    // The whole description fits its box at the platform's font.
    auto* description = open.Item<QLabel>(IDC_DESCRIPTION);
    // A height needed at the label's width no greater than its height means the wrapped text is
    // not cut off.
    EXPECT_LE(description->heightForWidth(description->width()), description->height()) << c.caption;
    EXPECT_EQ(open.Item<QComboBox>(c.list)->count(), c.colours) << c.caption;
  }
}

// The label shows the stored text as it is, while the slider clamps it to 1..100. OK writes the
// slider's value, so 150 becomes 100 and both 0 and -3 become 1.
TEST(JpegPage, QualityBeyondTheSliderShowsTheStoredNumber) {
  const struct {
    const char* stored;
    int slider;
    const char* written;
  } cases[] = {{"150", 100, "100"}, {"0", 1, "1"}, {"75", 75, "75"}, {"-3", 1, "1"}};
  for (const auto& c : cases) {
    test::ScratchProfile profile;
    profile.Set("Set", "JQu", c.stored);
    OpenPage open(profile, Make<CJpg>()());
    auto* slider = open.Item<QSlider>(IDC_JPEG_QUALITY);
    EXPECT_EQ(open.page->GetDlgItemText(IDC_QUALITY_VALUE), c.stored);
    EXPECT_EQ(slider->value(), c.slider) << c.stored;
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->pageStep(), 10);
    EXPECT_EQ(slider->tickInterval(), 10);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
    open.sheet->PressOK();
    EXPECT_EQ(profile.Get("Set", "JQu"), c.written) << c.stored;
  }
}

// Each key starts from the clamped slider value, as 150 becomes 100 and Left gives 99. Down and
// PageDown raise the value, and Up and PageUp lower it, by 1 and by the page step of 10, within
// 1..100: 95 with PageDown gives 100, and with PageUp 85. The label and the written JQu follow the
// slider.
TEST(JpegPage, LabelFollowsTheSliderKeys) {
  const struct {
    const char* stored;
    Qt::Key key;
    const char* shown;
  } cases[] = {{"150", Qt::Key_Left, "99"}, {"95", Qt::Key_PageDown, "100"}, {"95", Qt::Key_PageUp, "85"},
               {"50", Qt::Key_Down, "51"},  {"50", Qt::Key_Up, "49"},        {"50", Qt::Key_Home, "1"},
               {"50", Qt::Key_End, "100"},  {"50", Qt::Key_Right, "51"}};
  for (const auto& c : cases) {
    test::ScratchProfile profile;
    profile.Set("Set", "JQu", c.stored);
    OpenPage open(profile, Make<CJpg>()());
    QTest::keyClick(open.Item(IDC_JPEG_QUALITY), c.key);
    EXPECT_EQ(open.page->GetDlgItemText(IDC_QUALITY_VALUE), c.shown) << c.stored << " " << c.key;
    open.sheet->PressOK();
    EXPECT_EQ(profile.Get("Set", "JQu"), c.shown);
  }
}

// JMod 0 checks Progressive and disables Optimized, and 1 checks Baseline and enables it. 2 checks
// neither radio, leaves Optimized enabled and is written back as -1. JOpt keeps its check and is
// written while disabled.
TEST(JpegPage, OptimizedFollowsTheMode) {
  const struct {
    const char* stored;
    bool progressive, baseline, optimizedEnabled;
    const char* written;
  } cases[] = {
      {"0", true, false, false, "0"}, {"1", false, true, true, "1"}, {"2", false, false, true, "-1"}};
  for (const auto& c : cases) {
    test::ScratchProfile profile;
    profile.Set("Set", "JMod", c.stored);
    profile.Set("Set", "JOpt", "1");
    OpenPage open(profile, Make<CJpg>()());
    EXPECT_EQ(open.Item<QRadioButton>(IDC_PROGRESSIVE)->isChecked(), c.progressive) << c.stored;
    EXPECT_EQ(open.Item<QRadioButton>(IDC_BASELINE)->isChecked(), c.baseline) << c.stored;
    EXPECT_EQ(open.Item(IDC_OPTIMIZED)->isEnabled(), c.optimizedEnabled) << c.stored;
    EXPECT_TRUE(open.Item<QCheckBox>(IDC_OPTIMIZED)->isChecked());
    open.sheet->PressOK();
    EXPECT_EQ(profile.Get("Set", "JMod"), c.written) << c.stored;
    EXPECT_EQ(profile.Get("Set", "JOpt"), "1") << "written although disabled";
  }

  // On a default profile, Baseline enables Optimized and the click checks it. Progressive disables
  // it again without clearing the check, so OK writes JMod 0 and JOpt 1.
  test::ScratchProfile profile;
  OpenPage open(profile, Make<CJpg>()());
  QTest::mouseClick(open.Item(IDC_BASELINE), Qt::LeftButton);
  EXPECT_TRUE(open.Item(IDC_OPTIMIZED)->isEnabled());
  QTest::mouseClick(open.Item(IDC_OPTIMIZED), Qt::LeftButton);
  QTest::mouseClick(open.Item(IDC_PROGRESSIVE), Qt::LeftButton);
  EXPECT_FALSE(open.Item(IDC_OPTIMIZED)->isEnabled());
  EXPECT_TRUE(open.Item<QCheckBox>(IDC_OPTIMIZED)->isChecked()) << "keeps its check while disabled";
  open.sheet->PressOK();
  EXPECT_EQ(profile.Get("Set", "JMod"), "0");
  EXPECT_EQ(profile.Get("Set", "JOpt"), "1");
}

// Indices follow TiffCompressionCode's list. JPEG (3) forces True Color, disables the colour list
// and enables the quality controls. CCITT3 and CCITT4 (5, 6) force B&W and disable the colour
// list. The other indices enable the colour list showing True Color, so the stored "256 Grays"
// does not come back.
TEST(TiffPage, CompressionChoosesTheColourAndWhatIsEnabled) {
  test::ScratchProfile profile;
  profile.Set("Set", "compress", "1");
  profile.Set("Set", "tifc", "256 Grays");
  OpenPage open(profile, Make<CTiff>()());
  auto* colour = open.Item<QComboBox>(IDC_TIFF_COLOR);
  EXPECT_EQ(colour->currentText(), "256 Grays");
  const struct {
    int compress;
    const char* colourShown;
    bool colourEnabled, qualityEnabled;
  } steps[] = {{3, "True Color", false, true}, {6, "B&W", false, false},       {1, "True Color", true, false},
               {5, "B&W", false, false},       {0, "True Color", true, false}, {2, "True Color", true, false},
               {4, "True Color", true, false}};
  for (const auto& s : steps) {
    ChooseEntry(open.Item<QComboBox>(IDC_TIFF_COMPRESS), s.compress);
    EXPECT_EQ(colour->currentText(), s.colourShown) << s.compress;
    EXPECT_EQ(colour->isEnabled(), s.colourEnabled) << s.compress;
    for (int id : {IDC_TIFF_QUALITY, IDC_TIFF_QUALITY_LABEL, IDC_QUALITY_VALUE})
      EXPECT_EQ(open.Item(id)->isEnabled(), s.qualityEnabled) << s.compress << " " << id;
  }
  ChooseEntry(colour, 3);  // "16 Color", free with PACKBITS
  QTest::mouseClick(open.Item(IDC_TIFF_MERGE), Qt::LeftButton);
  open.sheet->PressOK();
  EXPECT_EQ(profile.Get("Set", "compress"), "4");
  EXPECT_EQ(profile.Get("Set", "tifc"), "16 Color");
  EXPECT_EQ(profile.Get("Set", "multpage"), "1");
  // TJQu is written with its 75 while the quality controls are disabled.
  EXPECT_EQ(profile.Get("Set", "TJQu"), "75") << "written also while disabled";
}

// At start the stored colour is shown even when JPEG compression would force True Color on a later
// choice; only the enabling follows the compression. PageDown raises the quality from 40 to 50.
TEST(TiffPage, StartShowsTheStoredColourWithTheRulesEnabling) {
  test::ScratchProfile profile;
  profile.Set("Set", "compress", "3");
  profile.Set("Set", "tifc", "B&W");
  profile.Set("Set", "TJQu", "40");
  OpenPage open(profile, Make<CTiff>()());
  auto* colour = open.Item<QComboBox>(IDC_TIFF_COLOR);
  EXPECT_EQ(colour->currentText(), "B&W");
  EXPECT_FALSE(colour->isEnabled());
  EXPECT_TRUE(open.Item(IDC_TIFF_QUALITY)->isEnabled());
  EXPECT_EQ(open.Item<QSlider>(IDC_TIFF_QUALITY)->value(), 40);
  EXPECT_EQ(open.page->GetDlgItemText(IDC_QUALITY_VALUE), "40");
  QTest::keyClick(open.Item(IDC_TIFF_QUALITY), Qt::Key_PageDown);
  EXPECT_EQ(open.page->GetDlgItemText(IDC_QUALITY_VALUE), "50");
  open.sheet->PressOK();
  EXPECT_EQ(profile.Get("Set", "tifc"), "B&W");
  EXPECT_EQ(profile.Get("Set", "compress"), "3");
  EXPECT_EQ(profile.Get("Set", "TJQu"), "50");
  EXPECT_EQ(profile.Get("Set", "multpage"), "0");
}

// A stored index outside the list selects no entry (index -1), enables the colour list and
// disables quality. OK writes -1.
TEST(TiffPage, CompressionOutsideTheListIsWrittenAsMinusOne) {
  test::ScratchProfile profile;
  profile.Set("Set", "compress", "9");
  OpenPage open(profile, Make<CTiff>()());
  EXPECT_EQ(open.Item<QComboBox>(IDC_TIFF_COMPRESS)->currentIndex(), -1);
  EXPECT_TRUE(open.Item(IDC_TIFF_COLOR)->isEnabled());
  EXPECT_FALSE(open.Item(IDC_TIFF_QUALITY)->isEnabled());
  open.sheet->PressOK();
  EXPECT_EQ(profile.Get("Set", "compress"), "-1");
}

}  // namespace
}  // namespace app
