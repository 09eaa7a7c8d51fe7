/*
 * Tests the About dialog: the text and targets of its labels and links, URL opening through clicks
 * and the Help button, the Tab order and focus painting, the layout against its template, and
 * Escape. Each test builds its own dialog and calls Create before reading controls. URL requests
 * are caught by test::OpenedUrls for the listed schemes, so nothing reaches the desktop.
 */
#include "app/about_dlg.h"

#include "app/controls/hyper_link.h"
#include "app/res/resource.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace app {
namespace {

using namespace res;

TEST(AboutDlg, ShowsNameVersionAndLinks) {
  CAboutDlg about;
  about.Create();
  EXPECT_EQ(about.windowTitle(), "About...");
  EXPECT_EQ(about.GetDlgItemText(IDC_PRODUCT_NAME), "Quilmar Fenwolde");
  EXPECT_EQ(about.GetDlgItemText(IDC_VERSION), "Version: 11.5.2");

  auto* web = about.GetDlgItem<CHyperLink>(IDC_WEB_LINK);
  auto* mail = about.GetDlgItem<CHyperLink>(IDC_MAIL_LINK);
  ASSERT_NE(web, nullptr);
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(web->text(), "https://fenwolde.example");
  EXPECT_EQ(web->URL(), "https://fenwolde.example");
  EXPECT_EQ(mail->text(), "support@fenwolde.example");
  EXPECT_EQ(mail->URL(), "mailto:support@fenwolde.example");
  // The mail link must be at least as wide as its text's advance, or the text would be clipped.
  EXPECT_GE(mail->width(), mail->fontMetrics().horizontalAdvance(mail->text())) << "the whole text shows";
}

TEST(AboutDlg, LinksOpenTheirTargets) {
  test::OpenedUrls opened({"https", "mailto"});
  CAboutDlg about;
  about.Create();
  about.show();
  QTest::mouseClick(about.GetDlgItem(IDC_WEB_LINK), Qt::LeftButton);
  QTest::mouseClick(about.GetDlgItem(IDC_MAIL_LINK), Qt::LeftButton);
  ASSERT_EQ(opened.urls.size(), 2u);
  EXPECT_EQ(opened.urls[0], QUrl("https://fenwolde.example"));
  EXPECT_EQ(opened.urls[1], QUrl("mailto:support@fenwolde.example"));
}

TEST(AboutDlg, HelpOpensTheHelpPageEachTimeAndStaysOpen) {
  test::OpenedUrls opened({"file"});
  CAboutDlg about;
  about.Create();
  about.show();
  auto* help = about.GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
  ASSERT_NE(help, nullptr);
  // Two clicks must give two requests: each press opens the page again, and the box stays open.
  help->click();
  help->click();
  ASSERT_EQ(opened.urls.size(), 2u);
  const QString expected = QCoreApplication::applicationDirPath() + "/help.html";
  EXPECT_EQ(opened.urls[0].toLocalFile(), expected);
  EXPECT_TRUE(about.isVisible());
}

// Tab walks the box's three focus stops, and each shows the focus: its painting differs
// once Tab has moved on. A link's focus rectangle frames its text without touching it.
TEST(AboutDlg, TabShowsTheFocusOnHelpAndTheLinks) {
  CAboutDlg about;
  about.Create();
  // Keys reach the focus only in the active window.
  ASSERT_TRUE(test::ShowActive(about));
  for (int id : {IDC_WEB_LINK, IDC_MAIL_LINK, IDC_HELP_BUTTON}) {
    QWidget* control = about.GetDlgItem(id);
    ASSERT_TRUE(test::TabTo(*control)) << id;
    const QImage focused = control->grab().toImage();
    QTest::keyClick(control, Qt::Key_Tab);
    ASSERT_FALSE(control->hasFocus()) << id;
    const QImage unfocused = control->grab().toImage();
    EXPECT_NE(focused, unfocused) << id;
    // The button's painting may change anywhere; for links, the contents area must match so the
    // focus frame never draws over the text.
    if (id == IDC_HELP_BUTTON) continue;
    const QRect text = control->contentsRect();
    EXPECT_EQ(focused.copy(text), unfocused.copy(text)) << id;
  }
}

TEST(AboutDlg, ControlsSitWhereTheTemplatePutsThem) {
  CAboutDlg about;
  about.Create();
  about.show();
  test::ExpectTemplateLayout(about, AboutDialogTemplate(), "about_box.png");
}

TEST(AboutDlg, EscapeEndsTheBox) {
  CAboutDlg about;
  // Queued with zero delay, the Escape is handled only once DoModal's event loop runs, since
  // DoModal blocks until the box ends.
  QTimer::singleShot(0, &about, [&about] { QTest::keyClick(&about, Qt::Key_Escape); });
  EXPECT_EQ(about.DoModal(), QDialog::Rejected);
}

}  // namespace
}  // namespace app
