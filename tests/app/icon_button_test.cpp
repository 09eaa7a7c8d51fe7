/*
 * Exercises CIconButton through its setters, its layout and icon calls, and synthetic Qt input.
 * The helpers Solid, MoveMouse and PixelAt supply test icons, hover moves without a press, and
 * grabs of the painted widget, so the painting tests read real pixels rather than internal state.
 * Setter results, the link and the check state are checked on bare buttons. The placement tests
 * call LayoutImageRect directly with a fixed item rectangle. The focus, menu and link tests build
 * small windows or signal spies around the button, and the palette test puts the application
 * palette back before it returns.
 */
#include "app/controls/icon_button.h"

#include "app/controls/icon_effects.h"
#include "app/res/icons.h"
#include "app/res/resource.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace app {
namespace {

// Every pixel gets the same colour, so any point inside the drawn icon reads a colour that depends
// on `colour` alone.
QImage Solid(QRgb colour, int size = 16) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Sends the move straight to the widget with `buttons` held. The event's own button stays
// NoButton, as it does for any move. The global position is mapped from the widget, so both
// positions agree.
void MoveMouse(QWidget& w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent move(QEvent::MouseMove, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::NoButton, buttons,
                   Qt::NoModifier);
  QApplication::sendEvent(&w, &move);
}

// Grabs a fresh rendering on each call, so each read reflects the state set just before it.
QRgb PixelAt(QWidget& w, QPoint pos) { return w.grab().toImage().pixel(pos); }

TEST(IconButton, SetterResultCodesAndUnchangedSettings) {
  CIconButton button;
  EXPECT_EQ(button.SetImageAlignment(IB_ALIGN_RIGHT, false), IB_OK);
  // Alignment 4 is rejected, and the right alignment set just before stays in place.
  EXPECT_EQ(button.SetImageAlignment(4, true), IB_ERR_ALIGNMENT);
  EXPECT_EQ(button.ImageAlignment(), IB_ALIGN_RIGHT);

  // The default press shift is (1, 1). Press style 1 turns it into (0, 2). Style 2 is rejected and
  // leaves (0, 2). Style 0 returns the shift to (1, 1).
  EXPECT_EQ(button.PressShift(), QPoint(1, 1));
  EXPECT_EQ(button.SetPressOffset(1, false), IB_OK);
  EXPECT_EQ(button.PressShift(), QPoint(0, 2));
  EXPECT_EQ(button.SetPressOffset(2, false), IB_ERR_PRESS_STYLE);
  EXPECT_EQ(button.PressShift(), QPoint(0, 2));
  EXPECT_EQ(button.SetPressOffset(0, false), IB_OK);
  EXPECT_EQ(button.PressShift(), QPoint(1, 1));

  // Turning the border off also turns the hover border off, as the next line checks.
  EXPECT_EQ(button.EnableBorder(false, false), IB_OK);
  EXPECT_FALSE(button.HoverBorder());
  EXPECT_EQ(button.ResetColours(false), IB_OK);
  EXPECT_EQ(button.SetChecked(1, false), IB_OK);
}

// SetLinkUrl keeps at most the first 259 bytes, so the 325-byte link (a 25-byte prefix plus 300)
// is cut. A null pointer clears the link and still returns IB_OK.
TEST(IconButton, LinkIsCutTo259Bytes) {
  CIconButton button;
  const std::string longLink = "https://fenwolde.example/" + std::string(300, 'a');
  EXPECT_EQ(button.SetLinkUrl(longLink.c_str()), IB_OK);
  EXPECT_EQ(button.LinkUrl(), longLink.substr(0, 259));
  EXPECT_EQ(button.SetLinkUrl(nullptr), IB_OK);
  EXPECT_TRUE(button.LinkUrl().empty());
}

// A push button ignores both SetCheck and clicks for its check state. In check-box mode the
// indeterminate value 2 is stored as 1, and each click flips between 0 and 1.
TEST(IconButton, CheckStateOnlyInCheckBoxMode) {
  CIconButton push;
  push.SetCheck(2);  // indeterminate
  EXPECT_EQ(push.GetCheck(), 0);
  push.click();
  EXPECT_EQ(push.IsChecked(), 0);

  CIconButton check;
  check.SetCheckBoxMode(true);
  check.SetCheck(2);
  EXPECT_EQ(check.GetCheck(), 1);
  check.SetCheck(0);
  EXPECT_EQ(check.GetCheck(), 0);
  check.click();  // a click toggles
  EXPECT_EQ(check.IsChecked(), 1);
  check.click();
  EXPECT_EQ(check.IsChecked(), 0);
}

// Each row gives the alignment, whether a caption is laid out, the pressed state, the expected
// image corner and the caption rectangle LayoutImageRect should leave behind.
struct PlacementCase {
  std::uint8_t placement;
  bool caption;
  bool pressed;
  QPoint image;  // top-left of a 32 x 32 image in a 101 x 41 button
  ButtonRect caption_after;
};

TEST(IconButton, ImagePlacements) {
  const ButtonRect item{0, 0, 101, 41};
  // These cases place a 32 x 32 image in a 101 x 41 item. Left with a caption puts the image at x
  // 3 and starts the caption at 35 (3 + 32). Right with a caption puts it at 66 (101 - 32 - 3) and
  // ends the caption there. Without a caption the image is centred at x 34 ((101 - 32) / 2,
  // rounded down) and y 4. Pressed rows add (1, 1).
  const PlacementCase cases[] = {
      {IB_ALIGN_LEFT, true, false, {3, 4}, {35, 0, 101, 41}},
      {IB_ALIGN_LEFT, false, false, {34, 4}, item},
      {IB_ALIGN_TOP, true, false, {34, 3}, {0, 32, 101, 41}},
      {IB_ALIGN_TOP, false, false, {34, 4}, item},
      {IB_ALIGN_RIGHT, true, false, {66, 4}, {3, 0, 66, 41}},
      {IB_ALIGN_RIGHT, false, false, {34, 0}, item},  // centred across, kept at the top
      {IB_ALIGN_OVER, true, false, {0, 0}, item},
      {IB_ALIGN_LEFT, false, true, {35, 5}, item},  // pressed: moved by (1, 1)
      {IB_ALIGN_TOP, true, true, {35, 4}, {0, 32, 101, 41}},
  };
  CIconButton button;
  button.resize(101, 41);
  for (const PlacementCase& c : cases) {
    ASSERT_EQ(button.SetImageAlignment(c.placement, false), IB_OK);
    // The caption is reset to the whole item each round, because LayoutImageRect narrows it
    // through the reference.
    ButtonRect caption = item;
    const ButtonRect image = button.LayoutImageRect(c.caption, item, caption, c.pressed, 32, 32);
    EXPECT_EQ(QPoint(image.left, image.top), c.image) << int(c.placement) << " caption " << c.caption;
    EXPECT_EQ(image.Width(), 32);
    EXPECT_EQ(caption, c.caption_after) << int(c.placement) << " caption " << c.caption;
  }
}

TEST(IconButton, PressShiftFollowsPressStyleButNotInCheckBoxMode) {
  const ButtonRect item{0, 0, 40, 40};
  CIconButton button;
  button.resize(40, 40);
  ButtonRect caption = item;
  button.SetPressOffset(1, false);
  ButtonRect image = button.LayoutImageRect(false, item, caption, true, 20, 20);
  // A 20 x 20 image in 40 x 40 is centred at (10, 10). Press style 1 adds (0, 2), giving (10, 12).
  // Check-box mode drops the press shift, so the pressed image stays at (10, 10).
  EXPECT_EQ(QPoint(image.left, image.top), QPoint(10, 12));
  button.SetCheckBoxMode(true);
  image = button.LayoutImageRect(false, item, caption, true, 20, 20);
  EXPECT_EQ(QPoint(image.left, image.top), QPoint(10, 10));
}

TEST(IconButton, IconsFromResourcesAndGeneratedCopies) {
  CIconButton button;
  EXPECT_EQ(button.SetIconResource(9999, IB_ICON_NONE), IB_OK);  // no such icon: none shown
  EXPECT_TRUE(button.IconSlot(0).isNull());

  EXPECT_EQ(button.SetIconResource(res::IDI_ADD_FILES, IB_ICON_NONE), IB_OK);
  // The loaded icon keeps its own size, so this one is 32 x 32 and the start icon below is 48 x
  // 48.
  EXPECT_EQ(button.IconSlot(0).size(), QSize(32, 32));
  EXPECT_TRUE(button.IconSlot(1).isNull());
  // With IB_ICON_NONE no second icon is made, yet the disabled icon is still built from slot 0
  // with BuildDisabledIcon.
  EXPECT_EQ(button.DisabledIcon(), BuildDisabledIcon(button.IconSlot(0)));

  // IB_ICON_GREY and IB_ICON_DARKER fill slot 1 from slot 0 with the matching effect. A resource
  // id as the second argument loads that icon into slot 1 instead.
  EXPECT_EQ(button.SetIconResource(res::IDI_START, IB_ICON_GREY), IB_OK);
  EXPECT_EQ(button.IconSlot(0).size(), QSize(48, 48));
  EXPECT_EQ(button.IconSlot(1), MakeGreyIcon(button.IconSlot(0)));

  EXPECT_EQ(button.SetIconResource(res::IDI_STOP, IB_ICON_DARKER), IB_OK);
  EXPECT_EQ(button.IconSlot(1), MakeDarkerIcon(button.IconSlot(0)));

  EXPECT_EQ(button.SetIconResource(res::IDI_START, res::IDI_STOP), IB_OK);  // a second icon by id
  EXPECT_EQ(button.IconSlot(1), res::LoadIconImage(res::IDI_STOP));
}

// A 40 x 40 button without caption draws a 16 x 16 icon at (12, 12).
TEST(IconButton, PaintsTheIconOfEachState) {
  const QRgb red = qRgba(255, 0, 0, 255);
  CIconButton button;
  button.resize(40, 40);
  button.show();
  ASSERT_EQ(button.AssignIcons(Solid(red), IB_ICON_GREY), IB_OK);

  // At rest the grey copy is drawn, and pure red maps to 76, the truncated 0.299 * 255.
  EXPECT_EQ(PixelAt(button, {12, 12}), qRgba(76, 76, 76, 255)) << "at rest: the grey copy";
  MoveMouse(button, {20, 20});
  ASSERT_TRUE(button.IsHovered());
  EXPECT_EQ(PixelAt(button, {12, 12}), red) << "hovered: the first icon";
  button.setDown(true);
  // Pressed, the 16 x 16 icon spans 13 to 28, so (27, 27) is red and the old corner (12, 12) is
  // not.
  EXPECT_EQ(PixelAt(button, {27, 27}), red) << "pressed: shifted by (1, 1)";
  EXPECT_NE(PixelAt(button, {12, 12}), red);
  button.setDown(false);
  button.setEnabled(false);
  EXPECT_FALSE(button.IsHovered()) << "disabling ends hovering";
  // BuildDisabledIcon takes the channel mean of (255, 0, 0), which is 255 / 3 = 85.
  EXPECT_EQ(PixelAt(button, {12, 12}), qRgba(85, 85, 85, 255)) << "disabled: the generated look";
}

TEST(IconButton, HoverNeedsNoButtonHeldAndEndsWhenTheMouseLeaves) {
  CIconButton button;
  button.resize(40, 40);
  button.show();
  // A move with the left button held does not start hovering, but a plain move does. Both a move
  // outside the 40 x 40 area and a Leave event end the hover.
  MoveMouse(button, {20, 20}, Qt::LeftButton);
  EXPECT_FALSE(button.IsHovered());
  MoveMouse(button, {20, 20});
  EXPECT_TRUE(button.IsHovered());
  MoveMouse(button, {60, 20});
  EXPECT_FALSE(button.IsHovered());
  MoveMouse(button, {20, 20});
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_FALSE(button.IsHovered());
}

TEST(IconButton, DoubleClickGivesTwoClicks) {
  CIconButton button;
  button.resize(40, 40);
  button.show();
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  // What the window system delivers for a double click: press, release, double click, release.
  QTest::mousePress(&button, Qt::LeftButton, {}, {20, 20});
  QTest::mouseRelease(&button, Qt::LeftButton, {}, {20, 20});
  QMouseEvent dblclick(QEvent::MouseButtonDblClick, QPointF(20, 20), button.mapToGlobal(QPointF(20, 20)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&button, &dblclick);
  // The release that follows the double-click event is expected to give the second clicked signal.
  QTest::mouseRelease(&button, Qt::LeftButton, {}, {20, 20});
  EXPECT_EQ(clicks.count(), 2);
}

TEST(IconButton, DisablingMovesTheFocusToTheNextTabItem) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* button = new CIconButton(&window);
  auto* next = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  layout->addWidget(button);
  layout->addWidget(next);
  layout->addWidget(other);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus();
  ASSERT_TRUE(other->hasFocus());
  // The focus starts on `other`, yet disabling the button is expected to land it on `next`, the
  // widget after the button in tab order.
  button->setEnabled(false);
  EXPECT_TRUE(next->hasFocus());
}

// A flat button shows the keyboard focus only with its focus-rectangle switch on, and,
// as the platform's own controls do, only once the keyboard has moved the focus in its
// window: a click alone gives the focus without showing it. The rectangle goes with the
// focus.
TEST(IconButton, FocusRectangleFollowsTheSwitchAndTheKeyboard) {
  // The same sequence runs with the switch off and then on. With it off, every grab must equal the
  // resting image.
  for (bool switchOn : {false, true}) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new CIconButton(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(button);
    layout->addWidget(edit);
    button->setText("Go");
    button->setMinimumSize(80, 30);
    button->SetFocusRectWhenFlat(switchOn, false);
    ASSERT_TRUE(test::ShowActive(window));
    edit->setFocus();
    // This grab is taken while the edit has the focus, so it shows the button without any focus
    // rectangle.
    const QImage rest = button->grab().toImage();

    QTest::mouseClick(button, Qt::LeftButton, {}, {10, 10});
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(button->grab().toImage(), rest) << "switch " << switchOn << ": a click alone";
    // Tab from the button and Backtab from the edit bring the focus back by keyboard, which is
    // what allows the rectangle to show.
    QTest::keyClick(button, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Backtab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(button->grab().toImage() != rest, switchOn) << "switch " << switchOn << ": from the keyboard";
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(button->grab().toImage(), rest) << "switch " << switchOn << ": focus gone";
    QTest::mouseClick(button, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(button->grab().toImage() != rest, switchOn)
        << "switch " << switchOn << ": a click once the keyboard was used";
  }
}

TEST(IconButton, PaletteChangeResetsTheColours) {
  CIconButton button;
  const QPalette old = QApplication::palette();
  QPalette changed = old;
  changed.setColor(QPalette::Button, QColor(10, 200, 30));
  changed.setColor(QPalette::ButtonText, QColor(1, 2, 3));
  QApplication::setPalette(changed);
  // Lets the palette change reach the button before its colours are read.
  QApplication::processEvents();
  // StateColour indices 0 to 5 come in pairs. Each even index follows QPalette::Button and each
  // odd one QPalette::ButtonText.
  for (int i = 0; i < 6; i += 2) {
    EXPECT_EQ(button.StateColour(i), QColor(10, 200, 30));
    EXPECT_EQ(button.StateColour(i + 1), QColor(1, 2, 3));
  }
  // Puts the old palette back, so later tests in the same QApplication see the usual colours.
  QApplication::setPalette(old);
}

TEST(IconButton, ClickOpensTheLink) {
  // `opened` gathers the https URLs opened during the test, and exactly one is expected after the
  // click.
  test::OpenedUrls opened({"https"});
  CIconButton button;
  button.SetLinkUrl("https://fenwolde.example/news");
  button.click();
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0], QUrl("https://fenwolde.example/news"));
}

TEST(IconButton, DropDownMenuPostsTheChosenCommand) {
  CIconButton button;
  button.resize(40, 40);
  button.show();
  auto* menu = new QMenu;
  menu->addAction("First")->setData(res::ID_LIST_ADD_FILES);
  menu->addAction("Second")->setData(res::ID_LIST_CLEAR);
  button.SetMenu(menu);
  QSignalSpy opening(&button, &CIconButton::MenuAboutToOpen);
  QSignalSpy commands(&button, &CIconButton::MenuCommand);
  // The menu is shown from within click(), so this zero-delay timer runs inside the menu's loop.
  // It makes the second action current and confirms it with Return.
  QTimer::singleShot(0, [menu] {
    menu->setActiveAction(menu->actions().at(1));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  button.click();
  EXPECT_EQ(opening.count(), 1);
  // click() has already returned while no command has arrived, so the id comes later through the
  // event loop. wait() runs that loop for up to 1000 ms.
  EXPECT_EQ(commands.count(), 0) << "posted, not sent";
  ASSERT_TRUE(commands.wait(1000));
  EXPECT_EQ(commands.at(0).at(0).toInt(), res::ID_LIST_CLEAR);
}

}  // namespace
}  // namespace app
