// How the settings pages find a stored text in a list: the first entry that begins with
// it, without regard to case (an empty text finds the first entry). UI thread only.
#pragma once

#include <QString>

class QComboBox;

namespace app {

// Index of that entry, or -1 when no entry begins with `prefix`.
int FindStringPrefix(const QComboBox& combo, const QString& prefix);

}  // namespace app
