// The program's icons, kept in the resource file icons.qrc as ":/icons/<id>.png" (the
// program icon as ":/icons/128-<size>.png", one image per size). UI thread only.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

namespace app::res {

// The icon with this resource id as 32-bit ARGB, at its own size when `size` is empty,
// else scaled to it. A null image when there is no such icon.
QImage LoadIconImage(int id, QSize size = {});

// The program icon (IDR_MAINFRAME) with all its sizes.
QIcon ProgramIcon();

}  // namespace app::res
