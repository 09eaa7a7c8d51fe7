// A popup menu as data: its items in order, the way the program's menus are described.
// BuildMenu (app/menu_builder.h) turns one into a QMenu.
#pragma once

#include <string>
#include <vector>

namespace app::res {

struct MenuItemTemplate {
  int id = 0;  // command id; 0 for a separator
  std::string text;
  bool inactive = false;  // cannot be chosen until the program makes it available
};

struct MenuTemplate {
  int id = 0;
  std::string popupName;
  std::vector<MenuItemTemplate> items;
};

// The file list's context menu (142); lives for the whole run.
const MenuTemplate& ListMenuTemplate();

}  // namespace app::res
