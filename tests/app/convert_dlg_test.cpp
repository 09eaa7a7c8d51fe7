#include "app/convert_dlg.h"

#include "app/about_dlg.h"
#include "app/controls/themed_icon_button.h"
#include "app/res/icons.h"
#include "app/res/resource.h"
#include "app_test_support.h"
#include "platform/private_profile.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRectF>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QtMath>

#include <algorithm>

namespace app {
namespace {

using namespace res;

// Picks a list entry as the user would: the selection changes, then the notification.
void Choose(CConvertDlg& dlg, int comboId, int index) {
  auto* combo = dlg.GetDlgItem<QComboBox>(comboId);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

std::string ReadSet(const std::string& profile, const char* key) {
  return platform::GetPrivateProfileString("Set", key, "<missing>", profile);
}

class ConvertDlgTest : public ::testing::Test {
 protected:
  void WriteSet(const char* key, const std::string& value) {
    ASSERT_TRUE(platform::WritePrivateProfileString("Set", key, value, config.WritableProfilePath()));
  }

  test::ScratchConfig config;
};

TEST_F(ConvertDlgTest, OpensWithTitleColumnsFormatsAndDefaults) {
  CConvertDlg dlg;
  dlg.Create();
  EXPECT_EQ(dlg.windowTitle(), "Quilmar Fenwolde");
  EXPECT_EQ(dlg.ProfilePath(), config.ProfilePath());

  auto* list = dlg.GetDlgItem<QTreeWidget>(IDC_FILE_LIST);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columnCount(), 4);
  const char* headers[] = {"Files", "Size", "Pages", "Status"};
  const int widths[] = {250, 100, 100, 100};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(list->headerItem()->text(c), headers[c]);
    EXPECT_EQ(list->columnWidth(c), widths[c]);
    const Qt::Alignment horizontal =
        Qt::Alignment(list->headerItem()->textAlignment(c)) & Qt::AlignHorizontal_Mask;
    EXPECT_EQ(horizontal, c == 0 ? Qt::AlignLeft : Qt::AlignHCenter) << headers[c];
  }
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

  auto* formats = dlg.GetDlgItem<QComboBox>(IDC_FORMAT);
  const QStringList expected = {"JPEG Files(*.jpg)", "JPEG2000 Files(*.jp2)", "JPEG2000 Files(*.jpc)",
                                "Text Files(*.txt)"};
  ASSERT_EQ(formats->count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(formats->itemText(i), expected[i]);
  EXPECT_EQ(formats->currentIndex(), 0);

  auto* modes = dlg.GetDlgItem<QComboBox>(IDC_OUTPUT_MODE);
  ASSERT_EQ(modes->count(), 2);
  EXPECT_EQ(modes->itemText(0), "Convert to the source file folder");
  EXPECT_EQ(modes->itemText(1), "Convert to the specified directory");
  EXPECT_EQ(modes->currentIndex(), 1);

  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), QDir::homePath() + "/My Doc/");
  EXPECT_TRUE(dlg.GetDlgItem<QLineEdit>(IDC_OUTPUT_DIR)->isReadOnly());
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SETTINGS), "Image Settings");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_START), "Start Converting");
  EXPECT_FALSE(dlg.GetDlgItem(IDC_START)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(IDC_REMOVE)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(IDC_BROWSE)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem<QProgressBar>(IDC_PROGRESS)->isHidden());
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FILES_COUNT), "Files Count: 0");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SELECTED), "Selected: 0");
}

TEST_F(ConvertDlgTest, IconButtonsGetTheirIconsAndLooks) {
  CConvertDlg dlg;
  dlg.Create();
  const struct {
    int id, icon;
  } buttons[] = {{IDC_ADD_FILES, IDI_ADD_FILES}, {IDC_ADD_FOLDER, IDI_ADD_FOLDER}, {IDC_REMOVE, IDI_REMOVE},
                 {IDC_SETTINGS, IDI_SETTINGS},   {IDC_START, IDI_START},           {IDC_INFO, IDI_INFO}};
  for (const auto& [id, icon] : buttons) {
    auto* button = dlg.GetDlgItem<CThemedIconButton>(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->IconSlot(0), LoadIconImage(icon)) << id;
    // Themed buttons draw no hover border of their own; the information button has none.
    EXPECT_FALSE(button->HoverBorder()) << id;
  }
  EXPECT_EQ(dlg.GetDlgItem<CThemedIconButton>(IDC_START)->ImageAlignment(), IB_ALIGN_TOP);
  EXPECT_EQ(dlg.GetDlgItem<CThemedIconButton>(IDC_ADD_FILES)->ImageAlignment(), IB_ALIGN_LEFT);
  EXPECT_TRUE(dlg.GetDlgItemText(IDC_INFO).isEmpty());
}

TEST_F(ConvertDlgTest, StoredSettingsSelectTheListsAtStart) {
  WriteSet("type", "3");
  WriteSet("mode", "0");
  WriteSet("output", "/srv/images/");
  CConvertDlg dlg;
  dlg.Create();
  EXPECT_EQ(dlg.GetDlgItem<QComboBox>(IDC_FORMAT)->currentIndex(), 3);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SETTINGS), "Text Settings");
  EXPECT_EQ(dlg.GetDlgItem<QComboBox>(IDC_OUTPUT_MODE)->currentIndex(), 0);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), "");
  EXPECT_FALSE(dlg.GetDlgItem(IDC_BROWSE)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(IDC_EXPLORE)->isEnabled());

  Choose(dlg, IDC_OUTPUT_MODE, 1);  // the folder read at start comes back
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), "/srv/images/");
}

TEST_F(ConvertDlgTest, OutputModeSwitchesTheFolderControls) {
  CConvertDlg dlg;
  dlg.Create();
  ASSERT_TRUE(dlg.TakeOutputFolder("/data/out"));
  Choose(dlg, IDC_OUTPUT_MODE, 0);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), "");
  EXPECT_FALSE(dlg.GetDlgItem(IDC_BROWSE)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(IDC_EXPLORE)->isEnabled());
  Choose(dlg, IDC_OUTPUT_MODE, 1);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), "/data/out/");
  EXPECT_TRUE(dlg.GetDlgItem(IDC_BROWSE)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(IDC_EXPLORE)->isEnabled());
}

TEST_F(ConvertDlgTest, SettingsCaptionFollowsTheFormat) {
  CConvertDlg dlg;
  dlg.Create();
  const char* captions[] = {"Image Settings", "Image Settings", "Image Settings", "Text Settings"};
  for (int index : {3, 1, 2, 0, 3}) {
    Choose(dlg, IDC_FORMAT, index);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_SETTINGS), captions[index]) << index;
  }
}

TEST_F(ConvertDlgTest, BrowsedFolderGetsOneClosingSlashAndTooLongIsRefused) {
  CConvertDlg dlg;
  dlg.Create();
  EXPECT_TRUE(dlg.TakeOutputFolder("/data/out"));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), "/data/out/");
  EXPECT_TRUE(dlg.TakeOutputFolder("/"));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), "/");
  EXPECT_TRUE(dlg.TakeOutputFolder("/" + QString(253, 'a')));  // 255 with the slash
  EXPECT_FALSE(dlg.TakeOutputFolder("/" + QString(254, 'a')));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), "/" + QString(253, 'a') + "/");
  EXPECT_FALSE(dlg.TakeOutputFolder(""));
  // The limit counts characters: 254 Chinese characters are 762 bytes.
  const QString chinese(254, QChar(0x6587));
  EXPECT_TRUE(dlg.TakeOutputFolder("/" + chinese.left(253)));
  EXPECT_FALSE(dlg.TakeOutputFolder("/" + chinese));
}

TEST_F(ConvertDlgTest, EnterAndEscapeNeitherCloseTheWindowNorPressAButton) {
  CConvertDlg dlg;
  dlg.Create();
  dlg.show();
  // A button that Enter pressed would open its dialog (Browse, Add File(s), Settings, ...).
  int dialogsOpened = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&dlg, &dialogsOpened] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == &dlg) return;
    ++dialogsOpened;
    modal->close();
  });
  watcher.start(0);
  const QString folder = dlg.GetDlgItemText(IDC_OUTPUT_DIR);
  const int format = dlg.GetDlgItem<QComboBox>(IDC_FORMAT)->currentIndex();

  QWidget* targets[] = {&dlg,
                        dlg.GetDlgItem(IDC_FORMAT),
                        dlg.GetDlgItem(IDC_OUTPUT_MODE),
                        dlg.GetDlgItem(IDC_OUTPUT_DIR),
                        dlg.GetDlgItem(IDC_FILE_LIST),
                        dlg.GetDlgItem(IDC_BROWSE),
                        dlg.GetDlgItem(IDC_EXPLORE),
                        dlg.GetDlgItem(IDC_ADD_FILES),
                        dlg.GetDlgItem(IDC_SETTINGS)};
  for (QWidget* target : targets) {
    target->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(target, key);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible()) << target->objectName().toStdString();
  }
  EXPECT_EQ(dialogsOpened, 0);
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_DIR), folder);
  EXPECT_EQ(dlg.GetDlgItem<QComboBox>(IDC_FORMAT)->currentIndex(), format);
}

TEST_F(ConvertDlgTest, ClosingSavesModeOutputAndType) {
  CConvertDlg dlg;
  dlg.Create();
  dlg.show();
  Choose(dlg, IDC_FORMAT, 2);
  ASSERT_TRUE(dlg.TakeOutputFolder("/data/pictures"));
  Choose(dlg, IDC_OUTPUT_MODE, 0);
  EXPECT_TRUE(dlg.close());
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(ReadSet(dlg.ProfilePath(), "type"), "2");
  EXPECT_EQ(ReadSet(dlg.ProfilePath(), "mode"), "0");
  EXPECT_EQ(ReadSet(dlg.ProfilePath(), "output"), "/data/pictures/") << "kept although mode 0 hides it";

  CConvertDlg again;  // the next start finds them
  again.Create();
  EXPECT_EQ(again.GetDlgItem<QComboBox>(IDC_FORMAT)->currentIndex(), 2);
  EXPECT_EQ(again.GetDlgItem<QComboBox>(IDC_OUTPUT_MODE)->currentIndex(), 0);
}

TEST_F(ConvertDlgTest, InformationButtonOpensTheAboutBoxWhenIdle) {
  CConvertDlg dlg;
  dlg.Create();
  dlg.show();
  QString version;
  QTimer::singleShot(0, [&version] {
    auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    if (about == nullptr) return;
    version = about->GetDlgItemText(IDC_VERSION);
    about->reject();
  });
  dlg.GetDlgItem<QAbstractButton>(IDC_INFO)->click();
  EXPECT_EQ(version, "Version: 11.5.2");
  EXPECT_TRUE(dlg.isVisible());
}

// The application's style for the object's life.
class StyleScope {
 public:
  explicit StyleScope(const QString& name) : m_previous(QApplication::style()->name()) {
    QApplication::setStyle(QStyleFactory::create(name));
  }
  ~StyleScope() { QApplication::setStyle(QStyleFactory::create(m_previous)); }

 private:
  QString m_previous;
};

// Tab takes the focus to every control that takes it, in turn, and the focused control
// shows it: its painting differs from its painting once Tab has moved on, in the themed
// look and in the plain one (the classic style, where no button is themed). On the
// plain icon buttons the focus rectangle keeps off the icon.
TEST_F(ConvertDlgTest, TabShowsTheFocusOnEachControl) {
  const int controls[] = {IDC_ADD_FILES,  IDC_FILE_LIST, IDC_START,    IDC_FORMAT,
                          IDC_ADD_FOLDER, IDC_REMOVE,    IDC_SETTINGS, IDC_OUTPUT_DIR,
                          IDC_BROWSE,     IDC_EXPLORE,   IDC_INFO,     IDC_OUTPUT_MODE};
  for (const char* look : {"Fusion", "Windows"}) {
    const StyleScope style(look);
    CConvertDlg dlg;
    dlg.Create();
    dlg.AddPdfFile(fenwolde::test::CorpusPath("pdfjs-simpletype3font.pdf"));  // Remove and Start on
    ASSERT_TRUE(test::ShowActive(dlg)) << look;
    for (int id : controls) {
      QWidget* control = dlg.GetDlgItem(id);
      ASSERT_TRUE(test::TabTo(*control)) << look << " " << id;
      const QImage focused = control->grab().toImage();
      QTest::keyClick(control, Qt::Key_Tab);
      ASSERT_FALSE(control->hasFocus()) << look << " " << id;
      const QImage unfocused = control->grab().toImage();
      EXPECT_NE(focused, unfocused) << look << " " << id;
      if (auto* list = qobject_cast<QTreeWidget*>(control)) {
        // The selected row is in the highlight colour only while the list has the focus,
        // and still shows without it.
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        const QPoint inRow =
            list->viewport()->mapTo(list, QPoint(list->columnViewportPosition(1) + 5, row.center().y()));
        EXPECT_EQ(focused.pixel(inRow), dlg.palette().color(QPalette::Highlight).rgb()) << look;
        EXPECT_NE(unfocused.pixel(inRow), focused.pixel(inRow)) << look;
        EXPECT_NE(unfocused.pixel(inRow), list->palette().color(QPalette::Base).rgb()) << look;
      }
      auto* button = qobject_cast<CThemedIconButton*>(control);
      if (button == nullptr || QString(look) != "Windows") continue;
      const ButtonRect item = ButtonRect::FromQRect(button->rect());
      ButtonRect caption = item;
      const QRect icon = button
                             ->LayoutImageRect(!button->text().isEmpty(), item, caption, false,
                                               button->IconSlot(0).width(), button->IconSlot(0).height())
                             .ToQRect();
      for (int y = icon.top(); y <= icon.bottom(); ++y) {
        for (int x = icon.left(); x <= icon.right(); ++x) {
          if (qAlpha(button->IconSlot(0).pixel(x - icon.left(), y - icon.top())) == 0) continue;
          ASSERT_EQ(focused.pixel(x, y), unfocused.pixel(x, y)) << id << " at " << x << "," << y;
        }
      }
    }
  }
}

// Whether any of the screen pixels under the logical pixel `at` of `shot` has `colour`;
// `ratio` is the grab's device-pixel ratio.
bool ShowsColourAt(const QImage& shot, qreal ratio, QPoint at, QRgb colour) {
  const QRect pixels = QRectF(QPointF(at) * ratio, QSizeF(ratio, ratio)).toAlignedRect() & shot.rect();
  for (int y = pixels.top(); y <= pixels.bottom(); ++y)
    for (int x = pixels.left(); x <= pixels.right(); ++x)
      if (shot.pixel(x, y) == colour) return true;
  return false;
}

// An empty list shows the focus too, with the dotted rectangle just inside it: the first
// Tab in a new window lands there. As on every control, a click alone shows no focus, and
// the rectangle goes with the focus; once the list has rows, its selected row shows the
// focus instead.
TEST_F(ConvertDlgTest, AnEmptyListShowsTheFocusToo) {
  CConvertDlg dlg;
  dlg.Create();
  ASSERT_TRUE(test::ShowActive(dlg));
  auto* list = dlg.GetDlgItem<QTreeWidget>(IDC_FILE_LIST);
  ASSERT_EQ(list->topLevelItemCount(), 0);
  // The share of the pixels along the top edge of the list's white area, one pixel in,
  // that are in the text colour as the screen shows them once the repaints asked for so far
  // are done: a grab of the window's screen, since QWidget::grab paints afresh and would
  // hide a repaint never asked. The grab holds the screen's own pixels, so each logical
  // pixel is read at every screen pixel it covers. The offscreen platform cuts the grab of
  // a scaled window to the window's logical size, so the share is of the pixels it holds.
  const QRgb ink = list->palette().color(QPalette::Text).rgb();
  auto inkOnTheTopEdge = [&] {
    QCoreApplication::processEvents();
    const QWidget* area = list->viewport();
    const QPoint corner = area->mapTo(&dlg, QPoint(0, 0));
    const QPixmap shot =
        dlg.screen()->grabWindow(dlg.winId(), corner.x(), corner.y(), area->width(), area->height());
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    const int last = std::min(area->width() - 2, qFloor(image.width() / ratio) - 1);
    if (last < 1 || image.height() < 2 * ratio) {
      ADD_FAILURE() << "the grab holds none of the edge";
      return -1.0;
    }
    int inked = 0;
    for (int x = 1; x <= last; ++x) inked += ShowsColourAt(image, ratio, QPoint(x, 1), ink);
    return static_cast<double>(inked) / last;
  };

  list->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(list->hasFocus());
  EXPECT_EQ(inkOnTheTopEdge(), 0.0) << "a click shows no focus";
  QTest::keyClick(list, Qt::Key_Tab);
  ASSERT_TRUE(test::TabTo(*list));
  EXPECT_GE(inkOnTheTopEdge(), 0.49) << "every other pixel of the edge";
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_EQ(inkOnTheTopEdge(), 0.0) << "the focus has moved on";

  ASSERT_TRUE(test::TabTo(*list));
  EXPECT_GE(inkOnTheTopEdge(), 0.49) << "the focus is back";
  dlg.AddPdfFile(fenwolde::test::CorpusPath("pdfjs-simpletype3font.pdf"));
  ASSERT_TRUE(list->hasFocus());
  EXPECT_EQ(inkOnTheTopEdge(), 0.0) << "the row shows the focus";
}

// Space on the information button, reached with Tab, opens the About box, which shows the
// focus on its Help button from the start.
TEST_F(ConvertDlgTest, AboutBoxOpenedFromTheKeyboardShowsItsFocus) {
  CConvertDlg dlg;
  dlg.Create();
  ASSERT_TRUE(test::ShowActive(dlg));
  QWidget* info = dlg.GetDlgItem(IDC_INFO);
  ASSERT_TRUE(test::TabTo(*info));
  bool opened = false;
  QImage focused, unfocused;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    if (about == nullptr) return;
    opened = true;
    QWidget* help = about->GetDlgItem(IDC_HELP_BUTTON);
    if (!QTest::qWaitForWindowActive(about)) return;
    QCoreApplication::processEvents();  // what the box's opening queued
    if (help->hasFocus()) focused = help->grab().toImage();
    QTest::keyClick(help, Qt::Key_Tab);
    unfocused = help->grab().toImage();
    about->reject();
  });
  QTest::keyClick(info, Qt::Key_Space);
  ASSERT_TRUE(opened);
  ASSERT_FALSE(focused.isNull()) << "Help has the focus as the box opens";
  EXPECT_NE(focused, unfocused);
}

TEST_F(ConvertDlgTest, ControlsSitWhereTheTemplatePutsThem) {
  CConvertDlg dlg;
  dlg.Create();
  dlg.show();
  test::ExpectTemplateLayout(dlg, ConvertDialogTemplate(), "main_window.png");
}

}  // namespace
}  // namespace app
