// The settings sheet and the small dialogs from the keyboard alone: where the focus is
// when they open, where Tab and Shift+Tab take it, and that Enter and Escape end them
// from every field, the key-filtered ones included.
#include "app/comn.h"
#include "app/jp2_page.h"
#include "app/jpc_page.h"
#include "app/jpg_page.h"
#include "app/password_dlg.h"
#include "app/res/dialog_template.h"
#include "app/res/resource.h"
#include "app/stamp_dlg.h"
#include "app/txt_dlg.h"
#include "sheet_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace app {
namespace {

using namespace res;
using ControlKind = res::ControlKind;

using Path = std::vector<std::string>;

const std::string kTabBar = "tab bar";
const std::string kOK = "1";
const std::string kCancel = "2";

std::string Id(int id) { return std::to_string(id); }

// What holds the focus: the id of the control (the control whose part has it, for a
// combo box's edit field), or "tab bar".
std::string FocusName() {
  for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<QTabBar*>(w) != nullptr) return kTabBar;
    bool isId = false;
    w->objectName().toInt(&isId);
    if (isId) return w->objectName().toStdString();
  }
  return "<none>";
}

bool TakesTabStop(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPushButton:
    case ControlKind::kIconButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
    case ControlKind::kEdit:
    case ControlKind::kMultiLineEdit:
    case ControlKind::kDropDownList:
    case ControlKind::kDropDownEdit:
    case ControlKind::kListView:
    case ControlKind::kSlider:
    case ControlKind::kLink:
      return true;
    default:
      return false;
  }
}

// The tab stops of `tmpl` in template order, as built in `dialog`: controls that take the
// focus, skipping those disabled or hidden now. A group of radio buttons is one stop, at
// its set button (its first while none is set), as the dialog manager has it.
Path TemplateTabOrder(const DialogTemplate& tmpl, const CDialog& dialog) {
  Path order;
  Path radioGroup;
  std::string radioStop;
  auto endRadioGroup = [&] {
    if (!radioGroup.empty()) order.push_back(radioStop.empty() ? radioGroup.front() : radioStop);
    radioGroup.clear();
    radioStop.clear();
  };
  for (const ControlTemplate& c : tmpl.controls) {
    if (c.kind != ControlKind::kRadioButton || (c.style & kStyleGroup)) endRadioGroup();
    if (!TakesTabStop(c.kind)) continue;
    const QWidget* control = dialog.GetDlgItem(c.id);
    if (control == nullptr || !control->isEnabled() || control->isHidden()) continue;
    if (c.kind == ControlKind::kRadioButton) {
      radioGroup.push_back(Id(c.id));
      if (static_cast<const QAbstractButton*>(control)->isChecked()) radioStop = Id(c.id);
      continue;
    }
    order.push_back(Id(c.id));
  }
  endRadioGroup();
  return order;
}

// The focus's path under `key`, pressed `count` times.
Path FocusPath(Qt::Key key, std::size_t count) {
  Path path;
  for (std::size_t i = 0; i < count; ++i) {
    QTest::keyClick(QApplication::focusWidget(), key);
    path.push_back(FocusName());
  }
  return path;
}

// The focus's path round the stops of `order` from its first: Tab takes it to the next
// stop, Shift+Tab to the one before.
Path Cycle(Path order, bool forwards) {
  if (forwards)
    std::rotate(order.begin(), order.begin() + 1, order.end());
  else
    std::reverse(order.begin(), order.end());
  return order;
}

Path operator+(Path a, const Path& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The five pages of the "Image Settings" sheet with their settings from one file, shown
// and active.
class FivePageSheet {
 public:
  explicit FivePageSheet(const test::ScratchProfile& profile)
      : m_image(profile.Image()), m_stamp(profile.Stamp()) {
    common.SetSettings(&m_image, profile.Path());
    watermark.SetSettings(&m_stamp, profile.Path());
    jpeg.SetSettings(&m_image, profile.Path());
    jp2.SetSettings(&m_image, profile.Path());
    jpc.SetSettings(&m_image, profile.Path());
    shown = std::make_unique<test::ShownSheet>(
        std::initializer_list<CPropertyPage*>{&common, &watermark, &jpeg, &jp2, &jpc});
    Sheet().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Sheet()));
  }
  CMyPropSheet& Sheet() { return shown->Sheet(); }
  void ShowPage(int index) { shown->ShowPage(index); }

 private:
  ImageSettings m_image;
  StampSettings m_stamp;

 public:
  CComn common;
  CStampDlg watermark;
  CJpg jpeg;
  CJp2 jp2;
  CJpc jpc;
  std::unique_ptr<test::ShownSheet> shown;
};

class SheetKeyboardTest : public ::testing::Test {
 protected:
  void Open() { open = std::make_unique<FivePageSheet>(profile); }
  CMyPropSheet& Sheet() { return open->Sheet(); }

  test::ScratchProfile profile;
  std::unique_ptr<FivePageSheet> open;
};

TEST_F(SheetKeyboardTest, FirstControlOfThePageHasTheFocusWhenTheSheetOpens) {
  Open();
  EXPECT_EQ(FocusName(), Id(IDC_PAGE_RANGE));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // acts on the list, not the tabs
  EXPECT_EQ(open->common.GetDlgItem<QComboBox>(IDC_PAGE_RANGE)->currentIndex(), 1);
  EXPECT_EQ(Sheet().TabControl()->currentIndex(), 0);
}

// Switched to by the program, by a click or by Ctrl+Tab from a control, a page gives its
// first control the focus; arrowing along the focused tab strip keeps the focus there.
TEST_F(SheetKeyboardTest, PageSwitchedToGivesItsFirstControlTheFocus) {
  profile.Set("Stamp", "fuse", "0");  // all but "Text Stamp" disabled
  Open();
  open->ShowPage(1);
  EXPECT_EQ(FocusName(), Id(IDC_STAMP_USE));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Sheet().TabControl()->currentIndex(), 2);
  EXPECT_EQ(FocusName(), Id(IDC_JPEG_COLOR));
  QTabBar* tabs = Sheet().TabControl()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
  EXPECT_EQ(Sheet().TabControl()->currentIndex(), 3);
  EXPECT_EQ(FocusName(), Id(IDC_JP2_COLOR));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // off the first control
  open->ShowPage(0);
  EXPECT_EQ(FocusName(), Id(IDC_PAGE_RANGE));
  open->ShowPage(3);
  EXPECT_EQ(FocusName(), Id(IDC_JP2_COLOR)) << "the first control again, not the last one";

  tabs->setFocus(Qt::BacktabFocusReason);
  QTest::keyClick(tabs, Qt::Key_Left);
  EXPECT_EQ(Sheet().TabControl()->currentIndex(), 2);
  EXPECT_EQ(FocusName(), kTabBar);
}

// Ctrl+Tab and Ctrl+Shift+Tab switch pages from any control, a drop-down list included,
// and wrap at the ends; Ctrl+Page Down / Up likewise.
TEST_F(SheetKeyboardTest, CtrlTabSwitchesPagesFromAnyControl) {
  Open();
  ASSERT_EQ(FocusName(), Id(IDC_PAGE_RANGE));
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    int page;
  } steps[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
               {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
               {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4},
               {Qt::Key_Tab, Qt::ControlModifier, 0},
               {Qt::Key_PageDown, Qt::ControlModifier, 1},
               {Qt::Key_PageUp, Qt::ControlModifier, 0}};
  for (const auto& step : steps) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(step.key), step.modifiers);
    EXPECT_EQ(Sheet().TabControl()->currentIndex(), step.page) << step.key;
  }
  EXPECT_EQ(FocusName(), Id(IDC_PAGE_RANGE));
  EXPECT_EQ(open->common.GetDlgItem<QComboBox>(IDC_PAGE_RANGE)->currentIndex(), 0)
      << "the list kept its choice";
}

// Tab runs through the page's controls in template order, then OK and Cancel, then the
// tab strip and back; Shift+Tab the other way.
TEST_F(SheetKeyboardTest, TabAndShiftTabFollowTheTemplateOnEveryPage) {
  profile.Set("Set", "prange", "1");  // the custom range and the resize fields enabled
  profile.Set("Set", "resize", "1");
  profile.Set("Set", "JMod", "1");  // baseline: the second radio button set, "Optimized" enabled
  profile.Set("Stamp", "fuse", "1");
  Open();
  const struct {
    CPropertyPage* page;
    const DialogTemplate& tmpl;
    std::size_t controls;  // reached by Tab, so that none goes missing from both sides
  } pages[] = {{&open->common, CommonPageTemplate(), 9},
               {&open->watermark, WatermarkPageTemplate(), 11},
               {&open->jpeg, JpegPageTemplate(), 4},  // colour, quality, "Baseline", "Optimized"
               {&open->jp2, Jp2PageTemplate(), 1},
               {&open->jpc, JpcPageTemplate(), 1}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(pages[i].tmpl.caption);
    open->ShowPage(i);
    const Path controls = TemplateTabOrder(pages[i].tmpl, *pages[i].page);
    EXPECT_EQ(controls.size(), pages[i].controls);
    const Path stops = controls + Path{kOK, kCancel, kTabBar};
    EXPECT_EQ(FocusName(), stops.front());
    EXPECT_EQ(FocusPath(Qt::Key_Tab, stops.size()), Cycle(stops, true));
    EXPECT_EQ(FocusPath(Qt::Key_Backtab, stops.size()), Cycle(stops, false));
  }
}

// Disabled controls are passed over: on the watermark page all but its check box.
TEST_F(SheetKeyboardTest, TabPassesOverDisabledControls) {
  profile.Set("Set", "prange", "0");
  profile.Set("Set", "resize", "0");
  profile.Set("Stamp", "fuse", "0");
  Open();
  const Path common = {Id(IDC_PAGE_RANGE), Id(IDC_XDPI), Id(IDC_YDPI), Id(IDC_RESIZE), Id(IDC_EACH_PDF),
                       Id(IDC_ROTATE),     kOK,          kCancel,      kTabBar};
  EXPECT_EQ(FocusPath(Qt::Key_Tab, common.size()), Cycle(common, true));
  open->ShowPage(1);
  const Path watermark = {Id(IDC_STAMP_USE), kOK, kCancel, kTabBar};
  EXPECT_EQ(FocusPath(Qt::Key_Tab, watermark.size()), Cycle(watermark, true));
}

// The key-filtered fields: Tab and Shift+Tab leave them, Enter is OK (every shown page
// writes), Escape is Cancel (the file stays as it was).
TEST_F(SheetKeyboardTest, TabEnterAndEscapeWorkFromTheFilteredFields) {
  const struct {
    int page;
    int id;
    const char* section;
    const char* key;
  } fields[] = {{0, IDC_CUSTOM_RANGE, "Set", "range"},
                {0, IDC_WIDTH, "Set", "width"},
                {0, IDC_HEIGHT, "Set", "height"},
                {1, IDC_STAMP_OFFSET_X, "Stamp", "foffx"},
                {1, IDC_STAMP_OFFSET_Y, "Stamp", "foffy"}};
  profile.Set("Set", "prange", "1");
  profile.Set("Set", "resize", "1");
  profile.Set("Stamp", "fuse", "1");
  for (const auto& field : fields) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      SCOPED_TRACE(testing::Message() << "field " << field.id << ", key " << key);
      profile.Set(field.section, field.key, "1");
      const std::string before = profile.Bytes();
      Open();
      open->ShowPage(field.page);
      auto* edit = Sheet().TabControl()->widget(field.page)->findChild<QLineEdit*>(QString::number(field.id));
      ASSERT_NE(edit, nullptr);
      edit->setFocus(Qt::TabFocusReason);
      edit->end(false);
      QTest::keyClick(edit, Qt::Key_7);
      QTest::keyClick(edit, Qt::Key_Tab);
      EXPECT_NE(FocusName(), Id(field.id)) << "Tab left the field";
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      ASSERT_EQ(QApplication::focusWidget(), edit) << "Shift+Tab came back";
      QTest::keyClick(edit, key);
      EXPECT_FALSE(Sheet().isVisible());
      if (key == Qt::Key_Escape) {
        EXPECT_EQ(Sheet().result(), QDialog::Rejected);
        EXPECT_EQ(profile.Bytes(), before);
      } else {
        EXPECT_EQ(Sheet().result(), QDialog::Accepted);
        EXPECT_EQ(profile.Get(field.section, field.key), "17");
      }
      open.reset();
    }
  }
}

// The two dialogs outside the sheet: the first control has the focus, Tab and Shift+Tab
// go round in template order.
TEST(DialogKeyboard, TabFollowsTheTemplateInTheTextSettingsAndPasswordDialogs) {
  test::ScratchProfile profile;
  CTxtDlg text;
  text.SetValues(1, 0, profile.Path());
  CPasswordDlg password;
  password.SetPaths("/tmp/a.pdf", profile.Path());
  const struct {
    CDialog* dialog;
    const DialogTemplate& tmpl;
  } dialogs[] = {{&text, TextSettingsTemplate()}, {&password, PasswordDialogTemplate()}};
  for (const auto& [dialog, tmpl] : dialogs) {
    SCOPED_TRACE(tmpl.caption);
    dialog->Create();
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    const Path stops = TemplateTabOrder(tmpl, *dialog);
    EXPECT_EQ(FocusName(), stops.front());
    EXPECT_EQ(FocusPath(Qt::Key_Tab, stops.size()), Cycle(stops, true));
    EXPECT_EQ(FocusPath(Qt::Key_Backtab, stops.size()), Cycle(stops, false));
    dialog->reject();
  }
}

}  // namespace
}  // namespace app
