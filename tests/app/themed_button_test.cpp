/*
 * Tests the themed icon button and the theme library together: the pure state chooser, when the
 * hover border comes back, the library's fallbacks, and how painting differs with and without a
 * theme. ChooseThemeState is checked from a table. The other tests attach a CThemeLibrary
 * (default, built with false, or none) to a button and read HoverBorder() or a grabbed picture.
 * The classic-style test swaps the application style and then restores the earlier one by name.
 */
#include "app/controls/theme_library.h"
#include "app/controls/themed_icon_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>

namespace app {
namespace {

// One row of the state table: the six inputs in the order ChooseThemeState takes them, then the
// PBS_ state expected.
struct StateCase {
  bool toolbar, isDefault, hoverBorder, hovered, pressed, disabled;
  int state;
};

// The rows give the priority order: disabled beats pressed, pressed beats hot, and hot beats
// defaulted. A toolbar default button counts as defaulted only when the hover border is on.
TEST(ThemedIconButton, PanelStateLaterRulesWin) {
  const StateCase cases[] = {
      {false, false, false, false, false, false, PBS_NORMAL},
      {false, true, false, false, false, false, PBS_DEFAULTED},  // default button at rest
      {true, true, false, false, false, false, PBS_NORMAL},      // toolbar default needs the hover border
      {true, true, true, false, false, false, PBS_DEFAULTED},
      {false, true, false, true, false, false, PBS_HOT},
      {false, false, false, true, true, false, PBS_PRESSED},  // hovered and pressed
      {false, true, false, true, true, true, PBS_DISABLED},   // disabled whatever else holds
  };
  for (const StateCase& c : cases)
    EXPECT_EQ(ChooseThemeState(c.toolbar, c.isDefault, c.hoverBorder, c.hovered, c.pressed, c.disabled),
              c.state);
}

TEST(ThemedIconButton, HoverBorderComesBackOnlyWithoutATheme) {
  CThemeLibrary themed;
  // The test needs the running style to count as themed; when it does not, the message prints the
  // style's name.
  ASSERT_TRUE(themed.IsAppThemed()) << QApplication::style()->name().toStdString();
  // Built with false, the library reports no theme whatever the style.
  CThemeLibrary missing(false);
  EXPECT_FALSE(missing.IsAppThemed());

  CThemedIconButton withTheme;
  // The border is off before any library is attached. Attaching nullptr or an unthemed library
  // turns it on; attaching a themed library leaves it off.
  EXPECT_FALSE(withTheme.HoverBorder());
  withTheme.AttachThemeLibrary(&themed);
  EXPECT_FALSE(withTheme.HoverBorder());

  CThemedIconButton noLibrary;
  noLibrary.AttachThemeLibrary(nullptr);
  EXPECT_TRUE(noLibrary.HoverBorder());

  CThemedIconButton libraryMissing;
  libraryMissing.AttachThemeLibrary(&missing);
  EXPECT_TRUE(libraryMissing.HoverBorder());
}

// Without a theme every call fails: open gives null, and close and draw give false. With a theme
// only the BUTTON class opens, and EDIT gives null.
TEST(ThemeLibrary, FallbacksWithoutAStyleAndForUnknownClasses) {
  CThemeLibrary missing(false);
  EXPECT_EQ(missing.OpenThemeData(nullptr, L"BUTTON"), nullptr);
  EXPECT_FALSE(missing.CloseThemeData(nullptr));
  QImage image(10, 10, QImage::Format_ARGB32);
  QPainter painter(&image);
  EXPECT_FALSE(missing.DrawThemedBackground(nullptr, nullptr, painter, BP_PUSHBUTTON, PBS_NORMAL,
                                            image.rect(), nullptr));

  CThemeLibrary themed;
  EXPECT_EQ(themed.OpenThemeData(nullptr, L"EDIT"), nullptr);
  // The handle is owned by the caller: get() only lends the pointer to the draw call, and
  // CloseThemeData takes the handle by move.
  ThemeHandle button = themed.OpenThemeData(nullptr, L"BUTTON");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->toolbarClass);
  EXPECT_TRUE(themed.DrawThemedBackground(button.get(), nullptr, painter, BP_PUSHBUTTON, PBS_HOT,
                                          image.rect(), nullptr));
  EXPECT_TRUE(themed.CloseThemeData(std::move(button)));
}

// With the classic style the look is plain again at the next paint, while the hover border
// stays as it was decided when the library was attached.
TEST(ThemeLibrary, ClassicStyleIsNotThemed) {
  CThemeLibrary library;
  CThemedIconButton button;
  button.AttachThemeLibrary(&library);
  const QString previous = QApplication::style()->name();
  QApplication::setStyle(QStyleFactory::create("Windows"));
  EXPECT_FALSE(library.IsAppThemed());
  EXPECT_FALSE(button.HoverBorder());
  // Restoring by name builds a new style of the same kind, so the tests after this one run under
  // the earlier look.
  QApplication::setStyle(QStyleFactory::create(previous));
  EXPECT_TRUE(library.IsAppThemed());
}

// A themed button paints the style's panel; the same button without a library paints
// the plain fill.
TEST(ThemedIconButton, PaintsThePanelWhenThemed) {
  CThemeLibrary library;
  CThemedIconButton themed, plain;
  themed.resize(60, 30);
  plain.resize(60, 30);
  themed.AttachThemeLibrary(&library);
  plain.AttachThemeLibrary(nullptr);
  const QImage themedImage = themed.grab().toImage();
  const QImage plainImage = plain.grab().toImage();
  EXPECT_NE(themedImage, plainImage);
  // The plain button's centre pixel must be the palette's button colour, which shows it filled
  // without the style's panel.
  EXPECT_EQ(plainImage.pixel(30, 15), plain.palette().color(QPalette::Button).rgb());
}

}  // namespace
}  // namespace app
