/*
 * Builds the TGA page by passing CColourPage its template, colour control, the key tgac with the
 * ImageSettings member it fills, and the description.
 */
#include "app/tga_page.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app {

namespace {
constexpr char kDescription[] =
    "Truevision TGA, often referred to as TARGA, is a raster graphics file format. TARGA is "
    "an acronym for Truevision Advanced Raster Graphics Adapter; TGA is an initialism for "
    "Truevision Graphics Adapter.";
}  // namespace

CTga::CTga()
    : CColourPage(res::TgaPageTemplate(), res::IDC_TGA_COLOR, settings::kTgac, &ImageSettings::tgac,
                  kDescription) {}

}  // namespace app
