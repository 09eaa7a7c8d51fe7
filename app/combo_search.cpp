/*
 * Scans from index 0 and stops at the first match, so if "9" and "90" are both listed, the prefix
 * "9" returns whichever comes first.
 */
#include "app/combo_search.h"

#include <QComboBox>

namespace app {

int FindStringPrefix(const QComboBox& combo, const QString& prefix) {
  for (int i = 0; i < combo.count(); ++i)
    if (combo.itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
  return -1;
}

}  // namespace app
