// Template 138: the document password dialog.
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app::res {

const DialogTemplate& PasswordDialogTemplate() {
  using K = ControlKind;
  // The edit comes first so that it has the focus when the dialog opens.
  static const DialogTemplate kTemplate{
      .id = IDD_PASSWORD,
      .caption = "Password",
      .cx = 287,
      .cy = 69,
      .controls = {
          {IDC_PASSWORD_EDIT, K::kEdit, "", 95, 35, 185, 12, kStylePassword},
          {IDC_STATIC, K::kIcon, "", 10, 10, 20, 20, kStyleNone, {}, IDI_PASSWORD},
          {IDC_PASSWORD_PROMPT, K::kStaticText, "", 35, 10, 245, 20},
          {IDC_STATIC, K::kStaticText, "Enter Password:", 35, 37, 54, 8},
          {IDOK, K::kPushButton, "OK", 195, 50, 40, 14, kStyleDefault},
          {IDCANCEL, K::kPushButton, "Cancel", 240, 50, 40, 14},
      }};
  return kTemplate;
}

}  // namespace app::res
