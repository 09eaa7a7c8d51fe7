/*
 * Adjusts the base sheet's button row once the base class has built it.
 */
#include "app/my_prop_sheet.h"

#include "app/res/resource.h"

#include <QPushButton>

namespace app {

using namespace res;

CMyPropSheet::CMyPropSheet(const QString& caption, QWidget* parent, int selectPage)
    : CPropertySheet(caption, parent, selectPage) {}

bool CMyPropSheet::OnInitDialog() {
  const bool result = CPropertySheet::OnInitDialog();
  QPushButton* help = GetDlgItem(IDHELP);
  help->hide();
  // Cancel's place is read before Cancel moves; otherwise OK would land on Help's place.
  const QRect cancelPlace = GetDlgItem(IDCANCEL)->geometry();
  GetDlgItem(IDOK)->setGeometry(cancelPlace);
  GetDlgItem(IDCANCEL)->setGeometry(help->geometry());
  return result;
}

}  // namespace app
