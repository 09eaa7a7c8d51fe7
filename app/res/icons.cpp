#include "app/res/icons.h"

#include "app/res/resource.h"

#include <QFile>
#include <QString>

// The resource file is compiled into the static app library; nothing else refers to it,
// so it is registered here by name before the first icon is read.
static void RegisterIconResources() {
  static const bool kRegistered = [] {
    Q_INIT_RESOURCE(icons);
    return true;
  }();
  (void)kRegistered;
}

namespace app::res {
namespace {

constexpr int kProgramIconSizes[] = {48, 32, 16};

QString IconPath(int id, QSize size) {
  if (id == IDR_MAINFRAME) {
    // The image nearest to the wanted size from above, else the largest.
    int chosen = kProgramIconSizes[0];
    for (int s : kProgramIconSizes)
      if (!size.isEmpty() && s >= size.width()) chosen = s;
    return QStringLiteral(":/icons/%1-%2.png").arg(id).arg(chosen);
  }
  return QStringLiteral(":/icons/%1.png").arg(id);
}

}  // namespace

QImage LoadIconImage(int id, QSize size) {
  RegisterIconResources();
  const QString path = IconPath(id, size);
  if (!QFile::exists(path)) return {};
  QImage image(path);
  if (image.isNull()) return {};
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (!size.isEmpty() && image.size() != size)
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

QIcon ProgramIcon() {
  RegisterIconResources();
  QIcon icon;
  for (int s : kProgramIconSizes) icon.addFile(QStringLiteral(":/icons/128-%1.png").arg(s), QSize(s, s));
  return icon;
}

}  // namespace app::res
