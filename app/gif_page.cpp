/*
 * Builds the GIF page from CColourPage alone by handing it the template, the colour control id,
 * settings key gifc, the ImageSettings member it edits and the page's description text.
 */
#include "app/gif_page.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app {

namespace {
constexpr char kDescription[] =
    "The Graphics Interchange Format (GIF) is a bitmap image format that was introduced by "
    "CompuServe in 1987 and has since come into widespread usage on the World Wide Web due to "
    "its wide support and portability.";
}  // namespace

CGif::CGif()
    : CColourPage(res::GifPageTemplate(), res::IDC_GIF_COLOR, settings::kGifc, &ImageSettings::gifc,
                  kDescription) {}

}  // namespace app
