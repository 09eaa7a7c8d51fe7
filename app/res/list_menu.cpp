// Menu 142: the file list's context menu.
#include "app/res/menu_template.h"
#include "app/res/resource.h"

namespace app::res {

const MenuTemplate& ListMenuTemplate() {
  // "Del" only hints at the Delete key, which the list's key handler takes.
  static const MenuTemplate kMenu{.id = IDR_LIST_MENU,
                                  .popupName = "list",
                                  .items = {
                                      {ID_LIST_ADD_FILES, "Add File(s)..."},
                                      {ID_LIST_ADD_FOLDER, "Add Folder..."},
                                      {},
                                      {ID_LIST_DELETE, "Delete Selected Items            Del"},
                                      {ID_LIST_CLEAR, "Clear All Items"},
                                      {},
                                      {ID_LIST_PASSWORD, "Enter Open Password", true},
                                      {},
                                      {ID_LIST_VIEW_PDF, "View Original PDF"},
                                  }};
  return kMenu;
}

}  // namespace app::res
