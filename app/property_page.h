// CPropertyPage: one page of a property sheet, built from its dialog template. The sheet
// (CPropertySheet) shows it as a tab captioned with the template's caption. The controls
// are built, and OnInitDialog runs, the first time the page is shown; OnOK runs when the
// sheet closes with OK, and only on pages that were shown. UI thread only.
#pragma once

#include "app/dialog.h"

namespace app {

class CPropertyPage : public CDialog {
  Q_OBJECT

 public:
  // `tmpl` must outlive the page. The page has the template's caption and size from the
  // start, before its controls exist.
  explicit CPropertyPage(const res::DialogTemplate& tmpl);

  // The sheet's apply step: called on a page that was shown when the sheet closes with OK.
  // The base does nothing.
  virtual void OnOK();

 protected:
  // Builds the page on its first showing.
  void showEvent(QShowEvent* event) override;
  // Keys go on to the sheet, which handles Enter and Escape; a page does not end itself.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace app
