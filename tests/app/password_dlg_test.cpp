// The password dialog against a real Profile.ini: its message, the masked edit, and the
// remembered password stored only in protected form.
#include "app/password_dlg.h"

#include "app/res/resource.h"
#include "app/settings_file.h"
#include "app_test_support.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace app {
namespace {

using namespace res;

using fenwolde::test::ReadFileBytes;

class PasswordDlgTest : public ::testing::Test {
 protected:
  PasswordDlgTest() {
    profile_ = config_.Folder() + "/Profile.ini";
    dialog_.SetPaths("/docs/a.pdf", profile_);
    dialog_.Create();
  }
  QLineEdit* Edit() { return dialog_.GetDlgItem<QLineEdit>(IDC_PASSWORD_EDIT); }
  // Types `text` into the edit and ends the dialog with `key` while it runs modally.
  int Run(const QString& text, Qt::Key key) {
    QTimer::singleShot(0, [this, text, key] {
      QTest::keyClicks(Edit(), text);
      QTest::keyClick(Edit(), key);
    });
    return dialog_.DoModal();
  }

  test::ScratchConfig config_;
  std::string profile_;
  CPasswordDlg dialog_;
};

TEST_F(PasswordDlgTest, ShowsThePathAndMasksTheEdit) {
  EXPECT_EQ(dialog_.windowTitle(), "Password");
  EXPECT_EQ(dialog_.GetDlgItemText(IDC_PASSWORD_PROMPT),
            "'/docs/a.pdf' is protected. Please enter a Document Open Password");
  EXPECT_EQ(Edit()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dialog_.GetDlgItem<QPushButton>(IDOK)->isDefault());
  test::ExpectTemplateLayout(dialog_, PasswordDialogTemplate(), "password_dialog.png");
}

TEST_F(PasswordDlgTest, EnterSavesTheTypedPasswordOnlyInProtectedForm) {
  EXPECT_EQ(Run("s3cret-Pa55", Qt::Key_Return), QDialog::Accepted);
  EXPECT_EQ(ReadRememberedPassword(profile_), "s3cret-Pa55");
  const std::string file = ReadFileBytes(profile_);
  EXPECT_NE(file.find("password="), std::string::npos);
  EXPECT_EQ(file.find("s3cret"), std::string::npos) << file;
}

TEST_F(PasswordDlgTest, EscapeKeepsThePreviousPassword) {
  ASSERT_TRUE(WriteRememberedPassword(profile_, "earlier"));
  EXPECT_EQ(Run("later", Qt::Key_Escape), QDialog::Rejected);
  EXPECT_EQ(ReadRememberedPassword(profile_), "earlier");
}

TEST_F(PasswordDlgTest, EmptyEditSavesAnEmptyPassword) {
  ASSERT_TRUE(WriteRememberedPassword(profile_, "earlier"));
  EXPECT_EQ(Run("", Qt::Key_Return), QDialog::Accepted);
  EXPECT_EQ(ReadRememberedPassword(profile_), "");
}

TEST_F(PasswordDlgTest, LongPasswordsKeepTheirFirst255Characters) {
  const struct {
    QString typed;
    QString kept;
  } cases[] = {
      {QString(300, 'x'), QString(255, 'x')},
      // Characters, not bytes: 300 Greek letters keep 255 of them (510 bytes).
      {QString(300, QChar(0x03B1)), QString(255, QChar(0x03B1))},
  };
  for (const auto& c : cases) {
    Edit()->setText(c.typed);
    dialog_.OnOK();
    EXPECT_EQ(QString::fromStdString(ReadRememberedPassword(profile_)), c.kept);
  }
}

// The lowest row of the widget's picture that holds text (dark pixels), -1 when none does.
int LowestInkRow(QWidget& widget) {
  const QImage picture = widget.grab().toImage();
  for (int y = picture.height() - 1; y >= 0; --y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 128) return y;
  return -1;
}

// A path up to the 255-character limit shows whole, with or without spaces to break its
// lines at: the prompt grows to hold every line, and the edit and buttons move below it.
TEST(PasswordDlgPrompt, LongPathsShowWholeAndMoveTheControlsBelow) {
  const QString withSpaces = QStringLiteral("/home/user/Scanned Documents/") +
                             QStringLiteral("Quarterly Report ").repeated(13).left(211) +
                             QStringLiteral("/final copy.pdf");
  const QString withoutSpaces = QStringLiteral("/") + QString(244, QChar('d')) + QStringLiteral("/final.pdf");
  for (const QString& path : {withSpaces, withoutSpaces}) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_EQ(path.size(), 255);
    CPasswordDlg dialog;
    dialog.SetPaths(path.toStdString(), "/nonexistent/Profile.ini");
    dialog.Create();
    const test::TemplatePixels pixels(dialog.font());

    auto* prompt = dialog.GetDlgItem<QLabel>(IDC_PASSWORD_PROMPT);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "'" + path + "' is protected. Please enter a Document Open Password");
    EXPECT_TRUE(prompt->wordWrap());
    EXPECT_EQ(prompt->width(), pixels.X(245));
    EXPECT_LE(prompt->heightForWidth(prompt->width()), prompt->height());
    const int grown = prompt->height() - pixels.Y(20);
    EXPECT_GT(grown, 0);
    EXPECT_EQ(dialog.height(), pixels.Y(69) + grown);

    // The text is drawn in as many lines as breaking anywhere needs at least, so nothing
    // runs off the right edge.
    const QFontMetrics metrics = prompt->fontMetrics();
    const int leastLines =
        metrics.boundingRect(QRect(0, 0, prompt->width(), 10000), Qt::TextWrapAnywhere, prompt->text())
            .height() /
        metrics.height();
    EXPECT_GE(leastLines, 4);
    EXPECT_GE(LowestInkRow(*prompt), (leastLines - 1) * metrics.lineSpacing());

    const QRect promptPlace = prompt->geometry();
    for (int id : {int(IDC_PASSWORD_EDIT), int(IDOK), int(IDCANCEL)}) {
      const QRect place = dialog.GetDlgItem(id)->geometry();
      EXPECT_GT(place.top(), promptPlace.bottom()) << id;
      EXPECT_TRUE(dialog.rect().contains(place)) << id;
    }
    test::SaveForALook(dialog, path.contains(' ') ? "password_long_path_spaces.png" : "password_long_path.png");
  }
}

}  // namespace
}  // namespace app
