// A dialog template as data: caption, size and control table in dialog units, the way the
// program's dialogs are described. BuildDialog (app/dialog_builder.h) turns one into widgets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app::res {

enum class ControlKind {
  kPushButton,
  kIconButton,  // push button drawn by CThemedIconButton
  kCheckBox,
  kRadioButton,
  kGroupBox,
  kStaticText,
  kIcon,  // static showing the icon named by ControlTemplate::image
  kLink,  // static made a hyperlink (CHyperLink)
  kEdit,
  kMultiLineEdit,  // edit of several lines; Enter starts a new line
  kDropDownList,   // combo box without edit field
  kDropDownEdit,   // combo box with edit field
  kListView,       // report view with columns
  kProgressBar,
  kSlider,        // track bar (CTrackBar)
  kStampPreview,  // centred static that draws its text in the watermark's font (CStampPreview)
  kEtchedHorzLine,
  kEtchedVertLine,
};

// Style notes of a control; combine with |.
enum ControlStyle : std::uint32_t {
  kStyleNone = 0,
  kStyleDisabled = 1u << 0,     // disabled at first
  kStyleHidden = 1u << 1,       // hidden at first
  kStyleReadOnly = 1u << 2,     // edit: read-only
  kStyleDigitsOnly = 1u << 3,   // edit: typed characters limited to digits
  kStyleRightAlign = 1u << 4,   // edit or static: text right-aligned
  kStylePassword = 1u << 5,     // edit: masked
  kStyleDefault = 1u << 6,      // push button: the dialog's default button
  kStyleGroup = 1u << 7,        // radio button: first of a new group
  kStyleBorder = 1u << 8,       // list view or stamp preview: border
  kStyleCenter = 1u << 9,       // static: text centred
  kStyleTicksAbove = 1u << 10,  // slider: tick marks above it
};

struct ControlTemplate {
  ControlTemplate(int controlId, ControlKind controlKind, std::string caption, int left, int top, int width,
                  int height, std::uint32_t styleBits = kStyleNone, std::vector<std::string> listEntries = {},
                  int imageId = 0)
      : id(controlId),
        kind(controlKind),
        text(std::move(caption)),
        x(left),
        y(top),
        cx(width),
        cy(height),
        style(styleBits),
        entries(std::move(listEntries)),
        image(imageId) {}

  int id;
  ControlKind kind;
  std::string text;
  int x, y, cx, cy;  // dialog units
  std::uint32_t style;
  std::vector<std::string> entries;  // list entries of a combo box, in this order
  int image;                         // icon id of a kIcon control
};

// Window-level notes of a template.
enum DialogStyle : std::uint32_t {
  kDialogNone = 0,
  kDialogMinimizeBox = 1u << 0,
  kDialogAcceptFiles = 1u << 1,
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int cx = 0, cy = 0;  // client size in dialog units
  std::string fontFace = "Tahoma";
  int fontPoints = 8;
  std::uint32_t style = kDialogNone;
  std::vector<ControlTemplate> controls;  // template order is the tab order
};

// The program's templates; each lives for the whole run.
const DialogTemplate& ConvertDialogTemplate();   // 102, the main window
const DialogTemplate& AboutDialogTemplate();     // 140, the About box
const DialogTemplate& PasswordDialogTemplate();  // 138, the document password
const DialogTemplate& TextSettingsTemplate();    // 174, the text settings dialog

// Pages of the "Image Settings" sheet.
const DialogTemplate& CommonPageTemplate();     // 144
const DialogTemplate& WatermarkPageTemplate();  // 172
const DialogTemplate& JpegPageTemplate();       // 143
const DialogTemplate& TiffPageTemplate();       // 146
const DialogTemplate& BmpPageTemplate();        // 145
const DialogTemplate& PngPageTemplate();        // 147
const DialogTemplate& GifPageTemplate();        // 148
const DialogTemplate& PcxPageTemplate();        // 149
const DialogTemplate& TgaPageTemplate();        // 162
const DialogTemplate& Jp2PageTemplate();        // 163
const DialogTemplate& JpcPageTemplate();        // 164
const DialogTemplate& RasPageTemplate();        // 165

}  // namespace app::res
