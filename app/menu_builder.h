// Turns a menu template (app/res/menu_template.h) into a QMenu. UI thread only.
#pragma once

#include "app/res/menu_template.h"

#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace app {

// The popup with one action per item, each named by its command id and carrying the id
// as its data; an inactive item is a disabled action. Separators are separator actions.
std::unique_ptr<QMenu> BuildMenu(const res::MenuTemplate& tmpl, QWidget* parent = nullptr);

// The action of `menu` with this command id, or null.
QAction* MenuAction(const QMenu& menu, int id);

}  // namespace app
