/*
 * Tests the text-settings dialog. SetValues hands it the mode, the page-break flag and the profile
 * path, and Create builds the controls from the template. The OK button, or Return, writes both
 * values to the Txt section of the profile. Cancel, Escape and close leave the file byte for byte
 * as it was. Each case works on a fresh scratch profile, so no case sees another's writes.
 */
#include "app/txt_dlg.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"
#include "app_test_support.h"
#include "sheet_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace app {
namespace {

using namespace res;

TEST(TxtDlg, ShowsTheValuesAndOKWritesThem) {
  // Mode 1 checks raw and mode 0 checks layout. The out-of-range mode 5 checks neither.
  const struct {
    int mode, pageBreak;
    bool layout, raw, breaks;
  } cases[] = {{1, 0, false, true, false}, {0, 1, true, false, true}, {5, 0, false, false, false}};
  for (const auto& c : cases) {
    test::ScratchProfile profile;
    CTxtDlg dialog;
    dialog.SetValues(c.mode, c.pageBreak, profile.Path());
    dialog.Create();
    EXPECT_EQ(dialog.windowTitle(), "Text Settings");
    EXPECT_EQ(dialog.GetDlgItem<QRadioButton>(IDC_TXT_LAYOUT)->isChecked(), c.layout) << c.mode;
    EXPECT_EQ(dialog.GetDlgItem<QRadioButton>(IDC_TXT_RAW)->isChecked(), c.raw) << c.mode;
    EXPECT_EQ(dialog.GetDlgItem<QCheckBox>(IDC_TXT_PAGE_BREAK)->isChecked(), c.breaks);
    dialog.GetDlgItem<QPushButton>(IDOK)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The written mode follows the radio buttons rather than SetValues: mode 5 leaves both
    // unchecked and comes back as -1.
    EXPECT_EQ(profile.Get("Txt", "txtmode"), c.mode == 5 ? "-1" : std::to_string(c.mode));
    EXPECT_EQ(profile.Get("Txt", "txtpagebreak"), std::to_string(c.pageBreak));
  }
}

TEST(TxtDlg, ChangedChoicesAreWrittenAndEnterIsOK) {
  test::ScratchProfile profile;
  CTxtDlg dialog;
  dialog.SetValues(0, 0, profile.Path());
  dialog.Create();
  dialog.show();
  // The clicks go to the shown dialog's widgets. Return then acts as OK and writes raw mode (1)
  // and the page break, which started at 0.
  QTest::mouseClick(dialog.GetDlgItem(IDC_TXT_RAW), Qt::LeftButton);
  QTest::mouseClick(dialog.GetDlgItem(IDC_TXT_PAGE_BREAK), Qt::LeftButton);
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(profile.Get("Txt", "txtmode"), "1");
  EXPECT_EQ(profile.Get("Txt", "txtpagebreak"), "1");
}

TEST(TxtDlg, CancelEscapeAndCloseWriteNothing) {
  const std::function<void(CTxtDlg&)> endings[] = {
      [](CTxtDlg& d) { d.GetDlgItem<QPushButton>(IDCANCEL)->click(); },
      [](CTxtDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](CTxtDlg& d) { d.close(); },
  };
  for (const auto& end : endings) {
    test::ScratchProfile profile;
    // The profile is filled and its bytes are captured before the dialog opens. Clicking raw then
    // changes the mode, so any write would differ from what was captured.
    profile.Set("Txt", "txtmode", "0");
    profile.Set("Txt", "txtpagebreak", "1");
    const std::string before = profile.Bytes();
    CTxtDlg dialog;
    dialog.SetValues(0, 1, profile.Path());
    dialog.Create();
    dialog.show();
    QTest::mouseClick(dialog.GetDlgItem(IDC_TXT_RAW), Qt::LeftButton);
    end(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(profile.Bytes(), before);
  }
}

TEST(TxtDlg, ControlsSitWhereTheTemplatePutsThem) {
  test::ScratchProfile profile;
  CTxtDlg dialog;
  dialog.SetValues(1, 1, profile.Path());
  dialog.Create();
  dialog.show();
  // Checks the shown dialog against the text-settings template and the reference picture
  // text_settings.png.
  test::ExpectTemplateLayout(dialog, TextSettingsTemplate(), "text_settings.png");
}

}  // namespace
}  // namespace app
