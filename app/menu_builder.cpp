/*
 * Builds a QMenu from a menu template and finds actions again by command id. The id stored as each
 * action's data is what MenuAction compares against.
 */
#include "app/menu_builder.h"

#include <QAction>
#include <QMenu>
#include <QString>

namespace app {

std::unique_ptr<QMenu> BuildMenu(const res::MenuTemplate& tmpl, QWidget* parent) {
  auto menu = std::make_unique<QMenu>(QString::fromStdString(tmpl.popupName), parent);
  menu->setObjectName(QString::number(tmpl.id));
  for (const res::MenuItemTemplate& item : tmpl.items) {
    // An id of 0 marks a separator, which gets no action data.
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromStdString(item.text));
    action->setObjectName(QString::number(item.id));
    action->setData(item.id);
    action->setEnabled(!item.inactive);
  }
  return menu;
}

QAction* MenuAction(const QMenu& menu, int id) {
  for (QAction* action : menu.actions())
    if (!action->isSeparator() && action->data().toInt() == id) return action;
  return nullptr;
}

}  // namespace app
