// Template 140: the About box.
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app::res {

// Builds the About box template on the first call and returns the same function-local static
// afterwards, so the reference stays valid for the whole run.
const DialogTemplate& AboutDialogTemplate() {
  using K = ControlKind;
  // The product name and version statics start with empty text, and the icon control shows image
  // IDR_MAINFRAME in a 20 by 20 unit square.
  static const DialogTemplate kTemplate{
      .id = IDD_ABOUTBOX,
      .caption = "About...",
      .cx = 297,
      .cy = 164,
      .controls = {
          {IDC_STATIC, K::kIcon, "", 5, 10, 20, 20, kStyleNone, {}, IDR_MAINFRAME},
          {IDC_PRODUCT_NAME, K::kStaticText, "", 35, 10, 185, 8},
          {IDC_VERSION, K::kStaticText, "", 35, 20, 190, 8},
          {IDC_HELP_BUTTON, K::kPushButton, "Help", 250, 10, 40, 12},
          {IDC_STATIC, K::kStaticText, "Copyright (C) Quilmar. All rights reserved.", 35, 115, 142, 8},
          {IDC_WEB_LINK, K::kLink, kMakerWebAddress, 35, 130, 90, 8},
          {IDC_MAIL_LINK, K::kLink, kMakerMailAddress, 35, 145, 74, 8},
      }};
  return kTemplate;
}

}  // namespace app::res
