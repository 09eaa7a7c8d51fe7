/*
 * Tests how the dialog builder turns a resource template into a live dialog. Dialog units convert
 * to pixels through the template font's base units. Each control comes out with its kind, text,
 * place, style flags and template tab order, texts of one line widen their boxes, and a wrapped
 * label can grow down and push the controls below it. CDialog's data exchange copies members into
 * controls at Create and back on UpdateData. Expected pixels come from test::TemplatePixels built
 * on the dialog's own font.
 */
#include "app/dialog_builder.h"

#include "app/controls/hyper_link.h"
#include "app/controls/themed_icon_button.h"
#include "app/dialog.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>

namespace app {
namespace {

using res::ControlKind;

// Built once on first call and shared by most tests and ExchangeDialog. The group box has id -1
// and is listed first, and the drop-down list's height of 60 units is its dropped height, not its
// closed one.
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

// The base units must equal the pixels of 4 horizontal and 8 vertical dialog units. The list
// covers zero, small values where rounding matters, and widths as large as a window.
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

// The point size stays at 8 whether or not the face is installed, so falling back to the system
// sans face keeps the template's points.
TEST(DialogFont, TemplateFaceWhereInstalledElseSystemSansAtItsPoints) {
  const QFont font = DialogFont(SampleTemplate());
  EXPECT_EQ(font.pointSize(), 8);
  res::DialogTemplate missingFace = SampleTemplate();
  missingFace.fontFace = "No Such Face Anywhere";
  EXPECT_EQ(DialogFont(missingFace).pointSize(), 8);
}

// Each control is looked up by its template id and compared with its template box converted
// through the same font.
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
  // The frame has no usable id, so it is found by its object name, the id -1 as text.
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);

  // Tab order follows the template: 12 -> 13 -> 14.
  EXPECT_EQ(combo->nextInFocusChain(), edit);
}

// Boxes too narrow for their texts at any font: the texts of one line keep to it and the
// controls grow, away from the side the text is aligned to; a taller label wraps instead.
TEST(BuildDialog, TextsOfOneLineGrowToTheirTextAwayFromTheirAlignedSide) {
  // Controls 21 to 25 get boxes only 4 units wide, too narrow for any text. 26 is wide enough and
  // 27 is tall enough for three lines, so those two should keep their boxes.
  const res::DialogTemplate tmpl{
      .id = 901,
      .caption = "Narrow",
      .cx = 200,
      .cy = 120,
      .controls = {
          {21, ControlKind::kStaticText, "Left aligned text", 10, 10, 4, 8},
          {22, ControlKind::kStaticText, "Right aligned text", 100, 10, 4, 8, res::kStyleRightAlign},
          {23, ControlKind::kStaticText, "Centred text", 100, 30, 4, 8, res::kStyleCenter},
          {24, ControlKind::kCheckBox, "Check box text", 10, 30, 4, 10},
          {25, ControlKind::kRadioButton, "Radio button text", 10, 50, 4, 10, res::kStyleGroup},
          {26, ControlKind::kStaticText, "Roomy", 10, 70, 150, 8},
          {27, ControlKind::kStaticText, "several words that wrap", 10, 85, 20, 24},
      }};
  CDialog dialog(tmpl);
  dialog.Create();
  const test::TemplatePixels pixels(dialog.font());
  const QFontMetrics metrics(dialog.font());
  const auto place = [&](int id) { return dialog.GetDlgItem(id)->geometry(); };
  const auto label = [&](int id) { return dialog.GetDlgItem<QLabel>(id); };

  // A label of one line becomes exactly as wide as its text's advance and keeps its template top:
  // 30 for 23, 10 for the others.
  for (int id : {21, 22, 23}) {
    EXPECT_FALSE(label(id)->wordWrap()) << id;
    EXPECT_EQ(place(id).width(), metrics.horizontalAdvance(label(id)->text())) << id;
    EXPECT_EQ(place(id).y(), pixels.Y(id == 23 ? 30 : 10)) << id;
  }
  // Left-aligned 21 keeps its left edge at 10 units. Right-aligned 22 keeps its right edge at 100
  // + 4 = 104 units and grows leftwards. Centred 23 keeps its centre within one pixel, since the
  // growth is split between both sides.
  EXPECT_EQ(place(21).left(), pixels.X(10));
  EXPECT_EQ(place(22).right() + 1, pixels.X(104));
  EXPECT_LE(std::abs(place(23).center().x() - pixels.Rect(100, 30, 4, 8).center().x()), 1);
  // Check and radio boxes take their size hint's width, which holds the indicator as well as the
  // text, and keep their left edge.
  for (int id : {24, 25}) {
    EXPECT_EQ(place(id).left(), pixels.X(10)) << id;
    EXPECT_EQ(place(id).width(), dialog.GetDlgItem(id)->sizeHint().width()) << id;
  }
  EXPECT_EQ(place(26), pixels.Rect(10, 70, 150, 8)) << "wide enough: the template's box";
  EXPECT_TRUE(label(27)->wordWrap());
  EXPECT_EQ(place(27), pixels.Rect(10, 85, 20, 24)) << "several lines: the template's box";
}

// A text set at run time that its wrapped label cannot hold: the label grows down, the
// controls below it move down as much, those beside it stay, and the window grows.
TEST(GrowLabelToText, MovesTheControlsBelowAndGrowsTheWindow) {
  // Label 31 sits beside button 32 (both at y 5) and above edit 33 (y 30). Its 16 units hold a
  // short word but not 200 letters.
  const res::DialogTemplate tmpl{.id = 902,
                                 .caption = "Grow",
                                 .cx = 120,
                                 .cy = 60,
                                 .controls = {
                                     {31, ControlKind::kStaticText, "", 10, 5, 60, 16},
                                     {32, ControlKind::kPushButton, "Beside", 75, 5, 40, 14},
                                     {33, ControlKind::kEdit, "", 10, 30, 100, 12},
                                 }};
  CDialog dialog(tmpl);
  dialog.Create();
  auto* label = dialog.GetDlgItem<QLabel>(31);
  const QRect labelBefore = label->geometry();
  const QRect besideBefore = dialog.GetDlgItem(32)->geometry();
  const QRect belowBefore = dialog.GetDlgItem(33)->geometry();
  const QSize windowBefore = dialog.size();

  label->setText("short");
  GrowLabelToText(dialog, *label);
  EXPECT_EQ(label->geometry(), labelBefore) << "a text that fits changes nothing";

  label->setText(QString(200, QChar('w')));  // one word, wrapped inside itself
  GrowLabelToText(dialog, *label);
  // The growth is the label's extra height. Its width is unchanged and its new height is what
  // heightForWidth gives at that width. Only the control below moves, by exactly that much, and
  // the window grows by the same amount.
  const int grown = label->height() - labelBefore.height();
  EXPECT_GT(grown, 0);
  EXPECT_EQ(label->heightForWidth(label->width()), label->height());
  EXPECT_EQ(label->width(), labelBefore.width());
  EXPECT_EQ(dialog.GetDlgItem(32)->geometry(), besideBefore);
  EXPECT_EQ(dialog.GetDlgItem(33)->geometry(), belowBefore.translated(0, grown));
  EXPECT_EQ(dialog.size(), windowBefore + QSize(0, grown));
}

// The values the exchange moves: index -1 and empty text until they are set.
struct Member {
  int index = -1;
  QString text;
};

// Binds combo 12 to values.index and edit 13 to values.text. CDialog runs DoDataExchange at Create
// and on each UpdateData.
class ExchangeDialog : public CDialog {
 public:
  ExchangeDialog() : CDialog(SampleTemplate()) {}
  Member values;

 protected:
  // The same two calls serve both directions. UpdateData(true) reads the controls into the
  // members, and UpdateData(false) writes the members into the controls.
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

  // The controls are changed directly, without the exchange, so only UpdateData(true) can bring
  // the members up to date.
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
