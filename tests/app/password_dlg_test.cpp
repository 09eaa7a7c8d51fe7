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

}  // namespace
}  // namespace app
