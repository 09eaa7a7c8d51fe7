// End to end: settings changed in the "Image Settings" sheet are what the next batch
// converts with, checked in the JPEG files the real batch writes.
#include "app/res/resource.h"
#include "file_list_support.h"
#include "sheet_test_support.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace app {
namespace {

using namespace res;
using test::ChooseEntry;

// Three pages of different shapes let a test tell the pages apart by output size and tell a
// rotation from a resize.
constexpr char kSizes[] = "pdfjs-sizes.pdf";  // pages of 612x792, 649x323 and 792x612 points

// What a JPEG file says about itself: its frame (coding, components, size) and JFIF density.
struct JpegInfo {
  // Both flags come from the frame marker found, so both stay false when no frame is read.
  bool baseline = false;
  bool progressive = false;
  int components = 0;
  int width = 0;
  int height = 0;
  int densityUnits = -1;  // 1: dots per inch
  int xDensity = 0;
  int yDensity = 0;
};

// Walks the marker segments from offset 2, past the start-of-image marker. Each segment holds
// 0xFF, a marker byte and a big-endian length that counts itself, so the next one starts at at + 2
// + length. For example, an APP0 segment of length 16 at offset 2 leads on to offset 20.
JpegInfo ReadJpegInfo(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Bytes past the end read as 0, so a cut-off file yields zero fields instead of reads out of
  // range.
  auto byte = [&data](std::size_t i) { return i < data.size() ? static_cast<unsigned char>(data[i]) : 0; };
  auto word = [&byte](std::size_t i) { return byte(i) << 8 | byte(i + 1); };
  JpegInfo info;
  std::size_t at = 2;  // after SOI
  // The walk stops at start-of-scan, at a byte that is not 0xFF, or when fewer than four bytes
  // remain.
  while (at + 4 <= data.size() && byte(at) == 0xFF) {
    const int marker = byte(at + 1);
    const std::size_t segment = at + 4;  // after marker and length
    // In a JFIF APP0 segment the five-byte identifier and two version bytes come first, so the
    // units sit at offset 7 and the densities at 8 and 10.
    if (marker == 0xE0 && data.compare(segment, 5, std::string("JFIF\0", 5)) == 0) {
      info.densityUnits = byte(segment + 7);
      info.xDensity = word(segment + 8);
      info.yDensity = word(segment + 10);
    } else if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      info.baseline = marker == 0xC0;
      info.progressive = marker == 0xC2;
      info.height = word(segment + 1);
      info.width = word(segment + 3);
      info.components = byte(segment + 5);
    } else if (marker == 0xDA) {
      break;
    }
    at += 2 + word(at + 2);
  }
  return info;
}

class SettingsBatchTest : public test::MainWindowTest {
 protected:
  // Each test starts with sizes.pdf as the only row and an output folder under the scratch
  // directory, so the page files land in out/sizes.
  void SetUp() override {
    config.WritableProfilePath();  // the folder of Profile.ini
    window.Create();
    window.AddPdfFile(Copy(kSizes, "sizes.pdf"));
    ASSERT_EQ(test::RowCount(window), 1);
    ASSERT_TRUE(window.TakeOutputFolder(QString::fromStdString(scratch.path() + "/out")));
  }
  // Opens the sheet with the Settings button, lets `change` act on it, presses OK.
  void ChangeSettings(const std::function<void(CMyPropSheet&)>& change) {
    // The handler is registered before the click, so it acts on the sheet once the sheet runs
    // modally, and OK then applies the change.
    test::WhenModal<CMyPropSheet>([change](CMyPropSheet& sheet) {
      change(sheet);
      sheet.GetDlgItem(IDOK)->click();
    });
    test::Click(window, IDC_SETTINGS);
  }
  // Runs the batch; the page files of the document, by page number ("" when missing).
  void Convert() {
    ASSERT_TRUE(RunBatch(window));
    // Column 3 of the document's row shows the result of the batch.
    ASSERT_EQ(test::RowText(window, 0, 3), "Succeed");
  }
  // Page numbers are padded to three digits, so page 2 is sizes_002.jpg.
  std::string PageFile(int page) const {
    char name[32];
    std::snprintf(name, sizeof name, "sizes_%03d.jpg", page);
    return scratch.path() + "/out/sizes/" + name;
  }
  // Index 0 is the common page, 1 the stamp page and 2 the JPEG page.
  static CPropertyPage* Page(CMyPropSheet& sheet, int index) {
    sheet.TabControl()->setCurrentIndex(index);
    return qobject_cast<CPropertyPage*>(sheet.TabControl()->widget(index));
  }
  static QSize SizeOf(const JpegInfo& info) { return QSize(info.width, info.height); }

  CConvertDlg window;
};

TEST_F(SettingsBatchTest, ResizeTo800By600) {
  ChangeSettings([](CMyPropSheet& sheet) {
    CPropertyPage* common = Page(sheet, 0);
    QTest::mouseClick(common->GetDlgItem(IDC_RESIZE), Qt::LeftButton);
    for (const auto& [id, text] : {std::pair{IDC_WIDTH, "800"}, std::pair{IDC_HEIGHT, "600"}}) {
      auto* edit = common->GetDlgItem<QLineEdit>(id);
      edit->clear();
      QTest::keyClicks(edit, text);
    }
  });
  Convert();
  // All three pages, whatever their shape, come out at exactly 800 x 600.
  for (int page = 1; page <= 3; ++page)
    EXPECT_EQ(SizeOf(ReadJpegInfo(PageFile(page))), QSize(800, 600)) << page;
}

TEST_F(SettingsBatchTest, RotationBy90TurnsThePages) {
  ChangeSettings(
      [](CMyPropSheet& sheet) { ChooseEntry(Page(sheet, 0)->GetDlgItem<QComboBox>(IDC_ROTATE), 1); });
  Convert();
  // The turn swaps width and height, and here pixels match points, so 612 x 792 becomes 792 x 612.
  EXPECT_EQ(SizeOf(ReadJpegInfo(PageFile(1))), QSize(792, 612));
  EXPECT_EQ(SizeOf(ReadJpegInfo(PageFile(2))), QSize(323, 649));
}

TEST_F(SettingsBatchTest, EvenPagesOnlyAt300Dpi) {
  ChangeSettings([](CMyPropSheet& sheet) {
    CPropertyPage* common = Page(sheet, 0);
    // Entry 2 of the page range keeps only page 2 of the three, so pages 1 and 3 have no file.
    ChooseEntry(common->GetDlgItem<QComboBox>(IDC_PAGE_RANGE), 2);
    for (int id : {IDC_XDPI, IDC_YDPI}) {
      auto* box = common->GetDlgItem<QComboBox>(id);
      box->lineEdit()->clear();
      QTest::keyClicks(box->lineEdit(), "300");
    }
  });
  Convert();
  EXPECT_FALSE(std::filesystem::exists(PageFile(1)));
  EXPECT_FALSE(std::filesystem::exists(PageFile(3)));
  const JpegInfo page2 = ReadJpegInfo(PageFile(2));
  // At 300 dpi one point is 300 / 72 pixels, so 649 points give about 2704 and 323 about 1346,
  // within one pixel.
  EXPECT_NEAR(page2.width, 649 * 300 / 72.0, 1.0);
  EXPECT_NEAR(page2.height, 323 * 300 / 72.0, 1.0);
  // The JFIF header carries the chosen density, with units 1.
  EXPECT_EQ(page2.densityUnits, 1);
  EXPECT_EQ(page2.xDensity, 300);
  EXPECT_EQ(page2.yDensity, 300);
}

TEST_F(SettingsBatchTest, WatermarkInTheChosenPlaceAndColour) {
  ChangeSettings([](CMyPropSheet& sheet) {
    CPropertyPage* stamp = Page(sheet, 1);
    QTest::mouseClick(stamp->GetDlgItem(IDC_STAMP_USE), Qt::LeftButton);
    stamp->GetDlgItem<QPlainTextEdit>(IDC_STAMP_TEXT)->setPlainText("XXXX");
    ChooseEntry(stamp->GetDlgItem<QComboBox>(IDC_STAMP_SIZE), 15);  // 72
    QTest::mouseClick(stamp->GetDlgItem(IDC_STAMP_BOLD), Qt::LeftButton);
    ChooseEntry(stamp->GetDlgItem<QComboBox>(IDC_STAMP_POSITION), 8);  // centre of the page
    test::WhenModal<QColorDialog>([](QColorDialog& colours) {
      colours.setCurrentColor(QColor(0, 0, 255));
      colours.accept();
    });
    QTest::mouseClick(stamp->GetDlgItem(IDC_STAMP_COLOR), Qt::LeftButton);
    // Quality 100 keeps the stamp colour close to pure blue, so the colour test below finds it.
    QTest::keyClick(Page(sheet, 2)->GetDlgItem(IDC_JPEG_QUALITY), Qt::Key_End);  // quality 100
  });
  Convert();
  const QImage page(QString::fromStdString(PageFile(1)));
  ASSERT_EQ(page.size(), QSize(612, 792));
  QRect blue;
  int count = 0;
  // Collects the bounding box and count of strongly blue pixels. JPEG softens the edges, hence the
  // loose thresholds and tolerances.
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.blue() > 200 && c.red() < 60 && c.green() < 60) {
        blue |= QRect(x, y, 1, 1);
        ++count;
      }
    }
  ASSERT_GT(count, 1000) << "the stamp, 72 pixels high";
  // The stamp's centre should lie near the page centre (306, 396), within 12 pixels across and 40
  // down.
  EXPECT_NEAR(blue.center().x(), page.width() / 2, 12);
  EXPECT_NEAR(blue.center().y(), page.height() / 2, 40);
  EXPECT_GT(blue.height(), 30) << "capitals of a 72-pixel line";
  EXPECT_LT(blue.height(), 80);
}

TEST_F(SettingsBatchTest, QualityModeAndGreyReachTheJpegFiles) {
  ChangeSettings([](CMyPropSheet& sheet) {
    CPropertyPage* jpeg = Page(sheet, 2);
    QTest::keyClick(jpeg->GetDlgItem(IDC_JPEG_QUALITY), Qt::Key_End);
    QTest::mouseClick(jpeg->GetDlgItem(IDC_BASELINE), Qt::LeftButton);
  });
  Convert();
  const JpegInfo high = ReadJpegInfo(PageFile(1));
  EXPECT_TRUE(high.baseline);
  EXPECT_EQ(high.components, 3);
  // The size at quality 100 is kept to compare against quality 1.
  const auto highBytes = std::filesystem::file_size(PageFile(1));

  ChangeSettings([](CMyPropSheet& sheet) {
    CPropertyPage* jpeg = Page(sheet, 2);
    QTest::keyClick(jpeg->GetDlgItem(IDC_JPEG_QUALITY), Qt::Key_Home);
    QTest::mouseClick(jpeg->GetDlgItem(IDC_PROGRESSIVE), Qt::LeftButton);
  });
  Convert();
  const JpegInfo low = ReadJpegInfo(PageFile(1));
  EXPECT_TRUE(low.progressive);
  EXPECT_EQ(low.components, 3);
  // At quality 1 the file must be smaller than half that size.
  EXPECT_LT(std::filesystem::file_size(PageFile(1)) * 2, highBytes) << "quality 1 against 100";

  ChangeSettings([](CMyPropSheet& sheet) {
    ChooseEntry(Page(sheet, 2)->GetDlgItem<QComboBox>(IDC_JPEG_COLOR), 1);  // 256 Grays
  });
  Convert();
  const JpegInfo grey = ReadJpegInfo(PageFile(1));
  EXPECT_EQ(grey.components, 1);
  EXPECT_TRUE(grey.progressive) << "the mode stayed";
}

}  // namespace
}  // namespace app
