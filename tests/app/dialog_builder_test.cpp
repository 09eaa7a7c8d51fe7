#include "app/dialog_builder.h"

#include "app/controls/hyper_link.h"
#include "app/controls/themed_icon_button.h"
#include "app/dialog.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace app {
namespace {

using res::ControlKind;

const res::DialogTemplate& SampleTemplate() {
  static const res::DialogTemplate kTemplate{
      .id = 900,
      .caption = "Sample",
      .cx = 200,
      .cy = 100,
      .controls = {
          {-1, ControlKind::kGroupBox, "Frame", 5, 5, 190, 60},
          {11, ControlKind::kPushButton, "Go", 10, 15, 50, 14, res::kStyleDisabled},
          {12, ControlKind::kDropDownList, "", 10, 35, 80, 60, res::kStyleNone, {"one", "two", "three"}},
          {13, ControlKind::kEdit, "", 100, 35, 60, 12, res::kStyleReadOnly | res::kStyleRightAlign},
          {14, ControlKind::kIconButton, "Icon", 10, 70, 40, 20},
          {15, ControlKind::kLink, "https://fenwolde.example", 60, 70, 80, 8},
          {16, ControlKind::kProgressBar, "", 60, 85, 80, 8, res::kStyleHidden},
          {17, ControlKind::kListView, "", 150, 70, 45, 25, res::kStyleBorder},
      }};
  return kTemplate;
}

TEST(DialogUnits, ConvertWithTheFontsBaseUnitsAndRound) {
  const QFont font = DialogFont(SampleTemplate());
  const DialogUnits units(font);
  const test::TemplatePixels pixels(font);
  EXPECT_EQ(units.BaseX(), pixels.X(4));
  EXPECT_EQ(units.BaseY(), pixels.Y(8));
  for (int du : {0, 1, 2, 3, 4, 5, 7, 100, 402}) {
    EXPECT_EQ(units.ToPixelsX(du), pixels.X(du)) << du;
    EXPECT_EQ(units.ToPixelsY(du), pixels.Y(du)) << du;
  }
}

TEST(DialogFont, TemplateFaceWhereInstalledElseSystemSansAtItsPoints) {
  const QFont font = DialogFont(SampleTemplate());
  EXPECT_EQ(font.pointSize(), 8);
  res::DialogTemplate missingFace = SampleTemplate();
  missingFace.fontFace = "No Such Face Anywhere";
  EXPECT_EQ(DialogFont(missingFace).pointSize(), 8);
}

TEST(BuildDialog, ControlsByIdAtTheirPlacesInTabOrder) {
  CDialog dialog(SampleTemplate());
  dialog.Create();
  const test::TemplatePixels pixels(dialog.font());

  EXPECT_EQ(dialog.windowTitle(), "Sample");
  EXPECT_EQ(dialog.font(), DialogFont(SampleTemplate()));
  EXPECT_EQ(dialog.size(), QSize(pixels.X(200), pixels.Y(100)));

  auto* go = dialog.GetDlgItem<QPushButton>(11);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->text(), "Go");
  EXPECT_EQ(go->geometry(), pixels.Rect(10, 15, 50, 14));
  EXPECT_FALSE(go->isEnabled());

  auto* combo = dialog.GetDlgItem<QComboBox>(12);
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isEditable());
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(2), "three");
  EXPECT_EQ(combo->pos(), QPoint(pixels.X(10), pixels.Y(35)));
  EXPECT_EQ(combo->width(), pixels.X(80));
  EXPECT_LT(combo->height(), pixels.Y(60)) << "closed height, not the dropped list's";

  auto* edit = dialog.GetDlgItem<QLineEdit>(13);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(edit->alignment() & Qt::AlignRight);

  EXPECT_NE(dialog.GetDlgItem<CThemedIconButton>(14), nullptr);
  EXPECT_NE(dialog.GetDlgItem<CHyperLink>(15), nullptr);
  auto* bar = dialog.GetDlgItem<QProgressBar>(16);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_NE(dialog.GetDlgItem<QTreeWidget>(17), nullptr);

  // The group box, built first, stays below the controls and out of the tab order.
  auto* frame = dialog.findChild<QGroupBox*>("-1");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);

  // Tab order follows the template: 12 -> 13 -> 14.
  EXPECT_EQ(combo->nextInFocusChain(), edit);
}

struct Member {
  int index = -1;
  QString text;
};

class ExchangeDialog : public CDialog {
 public:
  ExchangeDialog() : CDialog(SampleTemplate()) {}
  Member values;

 protected:
  void DoDataExchange(CDataExchange& dx) override {
    dx.ComboIndex(12, values.index);
    dx.Text(13, values.text);
  }
};

TEST(CDialog, UpdateDataMovesValuesBothWays) {
  ExchangeDialog dialog;
  dialog.values = {2, "abc"};
  dialog.Create();  // the initial exchange puts the members into the controls
  EXPECT_EQ(dialog.GetDlgItem<QComboBox>(12)->currentIndex(), 2);
  EXPECT_EQ(dialog.GetDlgItemText(13), "abc");

  dialog.GetDlgItem<QComboBox>(12)->setCurrentIndex(0);
  dialog.SetDlgItemText(13, "xyz");
  dialog.UpdateData(true);
  EXPECT_EQ(dialog.values.index, 0);
  EXPECT_EQ(dialog.values.text, "xyz");

  dialog.values.index = 7;  // out of range: nothing selected
  dialog.UpdateData(false);
  EXPECT_EQ(dialog.GetDlgItem<QComboBox>(12)->currentIndex(), -1);
}

}  // namespace
}  // namespace app
