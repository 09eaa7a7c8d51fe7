// CMyPropSheet: the "Image Settings" sheet. Its button row shows only OK and Cancel, in
// the two places at its right end. UI thread only.
#pragma once

#include "app/property_sheet.h"

namespace app {

class CMyPropSheet : public CPropertySheet {
  Q_OBJECT

 public:
  CMyPropSheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);

 protected:
  // Hides Help and moves OK and Cancel one place to the right, into Cancel's and Help's.
  bool OnInitDialog() override;
};

}  // namespace app
