// Templates 143 to 165: the format pages of the image settings, one per image format.
#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app::res {
namespace {

using K = ControlKind;

// The six colour depths offered by the TIFF, BMP, PCX and PNG pages, in list order.
const std::vector<std::string> kAllColours = {"True Color", "256 Color", "256 Grays",
                                              "16 Color",   "16 Grays",  "B&W"};
// The two depths offered by the JPEG, RAS, JPC and JP2 pages.
const std::vector<std::string> kTrueOrGrey = {"True Color", "256 Grays"};

// A page that only chooses the colour depth: its description above the "Color" group.
DialogTemplate ColourPage(int id, const char* caption, int listId, int descriptionWidth,
                          std::vector<std::string> colours) {
  // Every colour-only page has the size 247 by 164. Its description static runs from y 15 to 75
  // and its Color group from 85 to 125. Only the page id, caption, list id, description width (225
  // or 230) and entries differ, and the entries are moved into the list control.
  return DialogTemplate{.id = id,
                        .caption = caption,
                        .cx = 247,
                        .cy = 164,
                        .controls = {
                            {IDC_STATIC, K::kStaticText, "Introduce:", 10, 5, 35, 8},
                            {IDC_DESCRIPTION, K::kStaticText, "", 10, 15, descriptionWidth, 60},
                            {IDC_STATIC, K::kGroupBox, "Color", 10, 85, 225, 40},
                            {listId, K::kDropDownList, "", 20, 100, 205, 30, kStyleNone, std::move(colours)},
                        }};
}

}  // namespace

// The JPEG page shortens the description to 25 units so that the Color, Quality and Mode groups
// all fit, the last one ending at 160 of 164.
const DialogTemplate& JpegPageTemplate() {
  // The value label starts at "90" and sits under the slider, which runs from 55 to 180 between
  // its end labels. Progressive opens a radio group that Baseline joins, while Optimized is a
  // separate check box.
  static const DialogTemplate kTemplate{
      .id = IDD_JPEG,
      .caption = "JPEG",
      .cx = 247,
      .cy = 164,
      .controls = {
          {IDC_STATIC, K::kStaticText, "Introduce:", 10, 5, 35, 8},
          {IDC_DESCRIPTION, K::kStaticText, "", 10, 15, 225, 25},
          {IDC_STATIC, K::kGroupBox, "Color", 10, 40, 225, 40},
          {IDC_JPEG_COLOR, K::kDropDownList, "", 20, 55, 205, 30, kStyleNone, kTrueOrGrey},
          {IDC_STATIC, K::kGroupBox, "Quality", 10, 85, 225, 40},
          {IDC_STATIC, K::kStaticText, "Small Size", 20, 103, 32, 8},
          {IDC_JPEG_QUALITY, K::kSlider, "", 55, 95, 125, 20, kStyleTicksAbove},
          {IDC_STATIC, K::kStaticText, "High Quality", 185, 103, 40, 8},
          {IDC_QUALITY_VALUE, K::kStaticText, "90", 120, 115, 15, 8},
          {IDC_STATIC, K::kGroupBox, "Mode", 10, 130, 225, 30},
          {IDC_PROGRESSIVE, K::kRadioButton, "Progressive", 20, 143, 53, 10, kStyleGroup},
          {IDC_BASELINE, K::kRadioButton, "Baseline", 85, 143, 42, 10},
          {IDC_OPTIMIZED, K::kCheckBox, "Optimized", 130, 143, 47, 10},
      }};
  return kTemplate;
}

const DialogTemplate& TiffPageTemplate() {
  // Unlike the IDC_STATIC labels, the quality label has its own id, so it can be reached by id.
  // The compression list has seven entries, and the merge check box lies below both groups.
  static const DialogTemplate kTemplate{
      .id = IDD_TIFF,
      .caption = "TIFF",
      .cx = 247,
      .cy = 164,
      .controls = {
          {IDC_STATIC, K::kStaticText, "Introduce:", 10, 5, 35, 8},
          {IDC_DESCRIPTION, K::kStaticText, "", 10, 15, 225, 25},
          {IDC_STATIC, K::kGroupBox, "Color", 10, 40, 225, 40},
          {IDC_TIFF_COLOR, K::kDropDownList, "", 20, 55, 205, 30, kStyleNone, kAllColours},
          {IDC_STATIC, K::kGroupBox, "Compress", 10, 85, 225, 40},
          {IDC_TIFF_COMPRESS,
           K::kDropDownList,
           "",
           20,
           99,
           95,
           30,
           kStyleNone,
           {"Uncompressed", "LZW", "RLE", "JPEG", "PACKBITS", "CCITT FAX3", "CCITT FAX4"}},
          {IDC_TIFF_QUALITY_LABEL, K::kStaticText, "Quality", 120, 102, 24, 8},
          {IDC_TIFF_QUALITY, K::kSlider, "", 145, 95, 60, 20, kStyleTicksAbove},
          {IDC_QUALITY_VALUE, K::kStaticText, "90", 210, 102, 15, 8},
          {IDC_TIFF_MERGE, K::kCheckBox, "Merge images into one TIFF file", 10, 130, 116, 10},
      }};
  return kTemplate;
}

const DialogTemplate& BmpPageTemplate() {
  // BMP, PCX and PNG offer all six depths with a 225-wide description.
  static const DialogTemplate kTemplate = ColourPage(IDD_BMP, "BMP", IDC_BMP_COLOR, 225, kAllColours);
  return kTemplate;
}

const DialogTemplate& GifPageTemplate() {
  // GIF offers five depths, without True Color.
  static const DialogTemplate kTemplate = ColourPage(
      IDD_GIF, "GIF", IDC_GIF_COLOR, 230, {"256 Color", "256 Grays", "16 Color", "16 Grays", "B&W"});
  return kTemplate;
}

const DialogTemplate& PcxPageTemplate() {
  static const DialogTemplate kTemplate = ColourPage(IDD_PCX, "PCX", IDC_PCX_COLOR, 225, kAllColours);
  return kTemplate;
}

const DialogTemplate& PngPageTemplate() {
  static const DialogTemplate kTemplate = ColourPage(IDD_PNG, "PNG", IDC_PNG_COLOR, 225, kAllColours);
  return kTemplate;
}

const DialogTemplate& TgaPageTemplate() {
  // TGA offers three depths: True Color, 256 Color and 256 Grays.
  static const DialogTemplate kTemplate =
      ColourPage(IDD_TGA, "TGA", IDC_TGA_COLOR, 230, {"True Color", "256 Color", "256 Grays"});
  return kTemplate;
}

const DialogTemplate& RasPageTemplate() {
  // RAS, JPC and JP2 offer only True Color and 256 Grays, with a 230-wide description.
  static const DialogTemplate kTemplate = ColourPage(IDD_RAS, "RAS", IDC_RAS_COLOR, 230, kTrueOrGrey);
  return kTemplate;
}

const DialogTemplate& JpcPageTemplate() {
  static const DialogTemplate kTemplate = ColourPage(IDD_JPC, "JPC", IDC_JPC_COLOR, 230, kTrueOrGrey);
  return kTemplate;
}

const DialogTemplate& Jp2PageTemplate() {
  static const DialogTemplate kTemplate = ColourPage(IDD_JP2, "JP2", IDC_JP2_COLOR, 230, kTrueOrGrey);
  return kTemplate;
}

}  // namespace app::res
