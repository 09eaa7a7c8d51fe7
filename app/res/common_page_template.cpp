// Template 144: the "Common" page of the image settings.
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app::res {

// Returns the Common page template, built once on the first call.
const DialogTemplate& CommonPageTemplate() {
  using K = ControlKind;
  // One list serves both the X-DPI and the Y-DPI boxes. It is declared first, so it already exists
  // when kTemplate is built, and each control gets its own copy because ControlTemplate takes its
  // entries by value.
  static const std::vector<std::string> kResolutions = {"72", "96", "150", "200", "300", "500", "600"};
  // Controls stand in tab order. The Y-DPI label starts at 140 but is right-aligned and 24 wide,
  // so it ends at 164, like the X-DPI label (145 plus 19). The Resize check box sits on the top
  // edge of the captionless group box at y 75 in place of a caption, and the Width and Height
  // edits take digits only.
  static const DialogTemplate kTemplate{
      .id = IDD_COMMON,
      .caption = "Common",
      .cx = 247,
      .cy = 165,
      .controls = {
          {IDC_STATIC, K::kGroupBox, "Page Range", 10, 10, 120, 60},
          {IDC_PAGE_RANGE,
           K::kDropDownList,
           "",
           20,
           25,
           80,
           70,
           kStyleNone,
           {"All pages", "Custom page range", "Even pages", "Odd pages"}},
          {IDC_CUSTOM_RANGE, K::kEdit, "", 20, 40, 100, 12},
          {IDC_RANGE_EXAMPLE, K::kStaticText, "Example: 1,3,8-10,-3,5-", 20, 55, 79, 8},
          {IDC_STATIC, K::kGroupBox, "Resolution", 135, 10, 100, 60},
          {IDC_STATIC, K::kStaticText, "X-DPI", 145, 26, 19, 8},
          {IDC_XDPI, K::kDropDownEdit, "", 170, 25, 55, 30, kStyleNone, kResolutions},
          {IDC_STATIC, K::kStaticText, "Y-DPI", 140, 48, 24, 8, kStyleRightAlign},
          {IDC_YDPI, K::kDropDownEdit, "", 170, 45, 55, 30, kStyleNone, kResolutions},
          {IDC_STATIC, K::kGroupBox, "", 10, 75, 225, 35},
          {IDC_RESIZE, K::kCheckBox, "Resize image (Pixel)", 15, 75, 79, 10},
          {IDC_WIDTH_LABEL, K::kStaticText, "Width", 20, 92, 20, 8},
          {IDC_WIDTH, K::kEdit, "", 45, 90, 55, 12, kStyleDigitsOnly | kStyleRightAlign},
          {IDC_HEIGHT_LABEL, K::kStaticText, "Height", 135, 91, 27, 8, kStyleRightAlign},
          {IDC_HEIGHT, K::kEdit, "", 170, 90, 55, 12, kStyleDigitsOnly | kStyleRightAlign},
          {IDC_STATIC, K::kGroupBox, "PDF Convert Output", 10, 115, 145, 36},
          {IDC_EACH_PDF, K::kCheckBox, "Create directories for each PDF", 20, 132, 117, 10},
          {IDC_STATIC, K::kGroupBox, "Rotate", 160, 115, 75, 36},
          {IDC_ROTATE, K::kDropDownList, "", 170, 130, 55, 97, kStyleNone, {"0", "90", "180", "270"}},
      }};
  // The static lives until the program ends, so callers may keep this reference.
  return kTemplate;
}

}  // namespace app::res
