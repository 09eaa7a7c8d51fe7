// CPropertySheet: a modal dialog holding property pages as tabs above the standard row
// of buttons OK, Cancel and Help (ids 1, 2 and 9; Help does nothing of its own). Every
// page writes its settings when the sheet closes with OK, so there is no Apply button.
// OK lets the current page take its controls' values, runs the apply step (OnOK) of each
// page that was shown, in page order, and closes with QDialog::Accepted; Cancel, Escape
// and the close box close with QDialog::Rejected and run nothing. The sheet does not own
// its pages: they must outlive DoModal, and are let go when the sheet is destroyed,
// whichever of the two goes first. From the keyboard the sheet works as the platform's:
// the shown page's first control has the focus when the sheet opens and when a page is
// switched to (unless the tab strip has it, which keeps it for arrowing along the tabs),
// Ctrl+Tab and Ctrl+Shift+Tab switch pages from any control,
// and Tab runs through the page's controls, then the buttons, then the tab strip. UI
// thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <vector>

class QPushButton;
class QTabWidget;

namespace app {

class CPropertyPage;

class CPropertySheet : public QDialog {
  Q_OBJECT

 public:
  // `selectPage`: index of the page shown first.
  CPropertySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
  ~CPropertySheet() override;

  // Appends a tab captioned with the page's caption; before Create.
  void AddPage(CPropertyPage* page);

  // Lays out the tabs and the buttons and runs OnInitDialog; later calls do nothing.
  void Create();
  // Create(), then runs the sheet modally; returns its result code.
  int DoModal();

  QTabWidget* TabControl() const { return m_tabs; }
  // The button with this id (1 OK, 2 Cancel, 9 Help), or null.
  QPushButton* GetDlgItem(int id) const;

 protected:
  // The sheet's start, once its controls exist; the base does nothing more.
  virtual bool OnInitDialog();
  void showEvent(QShowEvent* event) override;

 private:
  void OnOKButton();
  // The page now shown, built if it was not: buttons after its controls, focus on it.
  void OnPageShown();
  // Keeps the buttons at the end of the tab order, after the controls of pages built
  // since they were made.
  void PutButtonsLastInTabOrder();

  QTabWidget* m_tabs;
  std::vector<QPointer<CPropertyPage>> m_pages;
  int m_nStartPage;
  bool m_bCreated = false;
};

}  // namespace app
