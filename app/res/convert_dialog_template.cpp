// Template 102: the main window.
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app::res {

// Returns the main window's template, built on the first call and kept for the run.
const DialogTemplate& ConvertDialogTemplate() {
  using K = ControlKind;
  // The etched line at y 250 sits above the status row, which the lines at x 130 and 260 split
  // into three parts within the 402-wide client: Files Count spans 5 to 120, Selected spans 135 to
  // 250, and the hidden progress bar spans 265 to 400. Start and Remove begin disabled. Because
  // template order is tab order, the output-mode list is reached last, even though it is placed
  // above the output folder.
  static const DialogTemplate kTemplate{
      .id = IDD_CONVERT,
      .caption = "Convert",  // replaced at initialisation
      .cx = 402,
      .cy = 264,
      .style = kDialogMinimizeBox | kDialogAcceptFiles,
      .controls = {
          {IDC_ADD_FILES, K::kIconButton, "Add File(s)", 5, 5, 75, 25},
          {IDC_FILE_LIST, K::kListView, "", 5, 35, 390, 140, kStyleBorder},
          {IDC_START, K::kIconButton, "Start Converting", 300, 184, 95, 61, kStyleDisabled},
          {IDC_FORMAT, K::kDropDownList, "", 15, 194, 100, 100},
          {IDC_ADD_FOLDER, K::kIconButton, "Add Folder", 81, 5, 75, 25},
          {IDC_REMOVE, K::kIconButton, "Remove", 157, 5, 75, 25, kStyleDisabled},
          {IDC_SETTINGS, K::kIconButton, "Settings", 233, 5, 82, 25},
          {IDC_PROGRESS, K::kProgressBar, "", 265, 254, 135, 10, kStyleHidden},
          // In the progress bar's place while a page the window let go of still ends.
          {IDC_STOP_STATUS, K::kStaticText, "Ending the stopped page...", 265, 254, 135, 8, kStyleHidden},
          {IDC_STATIC, K::kGroupBox, "Output Settings", 5, 180, 290, 65},
          {IDC_OUTPUT_DIR, K::kEdit, "", 15, 226, 270, 12, kStyleReadOnly},
          {IDC_BROWSE, K::kPushButton, "Browse...", 203, 210, 39, 12},
          {IDC_EXPLORE, K::kPushButton, "Explore...", 245, 210, 39, 12},
          {IDC_INFO, K::kIconButton, "", 375, 5, 20, 20},
          {IDC_STATIC, K::kEtchedHorzLine, "", 0, 250, 401, 1},
          {IDC_STATIC, K::kEtchedVertLine, "", 130, 252, 1, 11},
          {IDC_STATIC, K::kEtchedVertLine, "", 260, 252, 1, 11},
          {IDC_FILES_COUNT, K::kStaticText, "Files Count: 0", 5, 254, 115, 8},
          {IDC_SELECTED, K::kStaticText, "Selected: 0", 135, 254, 115, 8},
          {IDC_OUTPUT_MODE,
           K::kDropDownList,
           "",
           15,
           210,
           185,
           70,
           kStyleNone,
           {"Convert to the source file folder", "Convert to the specified directory"}},
      }};
  // Callers keep this reference; the static lives for the whole run.
  return kTemplate;
}

}  // namespace app::res
