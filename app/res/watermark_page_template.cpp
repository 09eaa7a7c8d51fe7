// Template 172: the "Watermark" page of the image settings.
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app::res {

// Returns a function-local static built on the first call, so the reference stays valid for the
// whole run.
const DialogTemplate& WatermarkPageTemplate() {
  using K = ControlKind;
  // The first group box and the "Text Stamp" check box share y = 5, so the check box sits on the
  // box's top edge; CStampDlg enables the fields below only while it is checked. The nine position
  // entries follow fpos 0 to 8, top-left first, so an entry's index is the stored value. The font
  // list is empty here and filled when the page opens. The size list offers common sizes, and its
  // edit takes others. The preview's "Static" text is replaced with the stamp text when the page
  // opens.
  static const DialogTemplate kTemplate{
      .id = IDD_WATERMARK,
      .caption = "Watermark",
      .cx = 247,
      .cy = 164,
      .controls = {
          {IDC_STATIC, K::kGroupBox, "", 5, 5, 235, 110},
          {IDC_STAMP_USE, K::kCheckBox, "Text Stamp", 10, 5, 53, 10},
          {IDC_STAMP_TEXT, K::kMultiLineEdit, "", 40, 20, 190, 12},
          {IDC_STAMP_POSITION_LABEL, K::kStaticText, "Position", 10, 127, 26, 8},
          {IDC_STAMP_POSITION,
           K::kDropDownList,
           "",
           40,
           125,
           190,
           140,
           kStyleNone,
           {"Top-Left of the page (default)", "Top-Center of the page", "Top-Right of the page",
            "Right-Center of the page", "Right-Bottom of the page", "Bottom-Center of the page",
            "Left-Bottom of the page", "Left-Center of the page", "Center of the page"}},
          {IDC_STAMP_TEXT_LABEL, K::kStaticText, "Text", 10, 22, 16, 8},
          {IDC_STAMP_OFFX_LABEL, K::kStaticText, "Off X", 10, 142, 18, 8},
          {IDC_STAMP_OFFY_LABEL, K::kStaticText, "Off Y", 85, 142, 18, 8},
          {IDC_STAMP_OFFSET_X, K::kEdit, "", 40, 140, 40, 12},
          {IDC_STAMP_OFFSET_Y, K::kEdit, "", 110, 140, 40, 12},
          {IDC_STAMP_COLOR, K::kPushButton, "Color", 195, 85, 35, 12},
          {IDC_STAMP_PREVIEW, K::kStampPreview, "Static", 40, 35, 190, 45, kStyleCenter | kStyleBorder},
          {IDC_STATIC, K::kGroupBox, "", 5, 115, 235, 45},
          // Sorted: the page fills it in order at start.
          {IDC_STAMP_FONT, K::kDropDownList, "", 40, 84, 95, 120},
          {IDC_STAMP_SIZE,
           K::kDropDownEdit,
           "",
           155,
           84,
           38,
           110,
           kStyleNone,
           {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"}},
          {IDC_STAMP_FONT_LABEL, K::kStaticText, "Font", 10, 87, 16, 8},
          {IDC_STAMP_SIZE_LABEL, K::kStaticText, "Size", 135, 87, 19, 8, kStyleCenter},
          {IDC_STAMP_BOLD, K::kCheckBox, "Bold", 40, 100, 29, 10},
          {IDC_STAMP_ITALIC, K::kCheckBox, "Italic", 80, 100, 31, 10},
          {IDC_STAMP_UNDERLINE, K::kCheckBox, "Underline", 120, 100, 46, 10},
      }};
  // The object is const, so every caller sees the same unchanged layout.
  return kTemplate;
}

}  // namespace app::res
