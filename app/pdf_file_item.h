// One row of the main window's file list.
#pragma once

#include <string>

namespace app {

struct PdfFileItem {
  std::string path;      // full path of the PDF, at most 255 characters
  int pages = 0;         // page count (1 or more), or IMG_ERR_PASSWORD (-4) while the password is missing
  std::string password;  // the password to try for this file; empty when there is none
};

}  // namespace app
