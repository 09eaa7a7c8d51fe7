// Template 174: the text settings dialog.
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app::res {

// Returns a function-local static, so the reference stays valid for the whole run.
const DialogTemplate& TextSettingsTemplate() {
  using K = ControlKind;
  // Built on the first call only and shared by every caller. Only the first radio button carries
  // kStyleGroup; the two buttons appear in the order of TextSettings' txtmode values, physical
  // layout first.
  static const DialogTemplate kTemplate{
      .id = IDD_TEXT_SETTINGS,
      .caption = "Text Settings",
      .cx = 247,
      .cy = 139,
      .controls = {
          {IDC_STATIC, K::kGroupBox, "Mode", 10, 10, 225, 50},
          {IDC_TXT_LAYOUT, K::kRadioButton, "Maintain original physical layout", 20, 25, 117, 10,
           kStyleGroup},
          {IDC_TXT_RAW, K::kRadioButton, "Keep strings in content stream order", 20, 40, 133, 10},
          {IDC_STATIC, K::kGroupBox, "Page", 10, 65, 225, 45},
          {IDC_TXT_PAGE_BREAK, K::kCheckBox, "Insert page breaks between pages", 20, 85, 128, 10},
          {IDOK, K::kPushButton, "OK", 140, 120, 45, 14},
          {IDCANCEL, K::kPushButton, "Cancel", 190, 120, 45, 14},
      }};
  return kTemplate;
}

}  // namespace app::res
