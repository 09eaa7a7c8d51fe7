// CPasswordDlg: asks for the open password of a protected PDF. On OK the typed password
// (its first 255 characters) becomes the remembered document password, stored in the
// settings file only in protected form; the caller reads it back and tries it. Cancel
// stores nothing. UI thread only; one object per DoModal.
#pragma once

#include "app/dialog.h"

#include <string>

namespace app {

class CPasswordDlg : public CDialog {
  Q_OBJECT

 public:
  explicit CPasswordDlg(QWidget* parent = nullptr);

  // The PDF whose password is asked (shown whole in the message) and the settings file.
  void SetPaths(const std::string& pdfPath, const std::string& profilePath);

  // OK: saves the typed password as the remembered one, then closes with Accepted.
  void OnOK();

 protected:
  bool OnInitDialog() override;

 private:
  void ConnectSignals();

  std::string m_szPdfPath;
  std::string m_szProfilePath;
};

}  // namespace app
