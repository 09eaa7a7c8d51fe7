/*
 * Builds the PNG settings page: CColourPage gets the PNG template, its colour list id, the pngc
 * key and member, and a description.
 */
#include "app/png_page.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app {

namespace {
constexpr char kDescription[] =
    "Portable Network Graphics is a bitmapped image format that employs lossless data "
    "compression.";
}  // namespace

CPng::CPng()
    : CColourPage(res::PngPageTemplate(), res::IDC_PNG_COLOR, settings::kPngc, &ImageSettings::pngc,
                  kDescription) {}

}  // namespace app
