/*
 * Builds the JP2 page from CColourPage alone: the template, colour control IDC_JP2_COLOR, key
 * kJp2c and member jp2c tie the combo box to one setting, and kDescription supplies the page's
 * description text.
 */
#include "app/jp2_page.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app {

namespace {
constexpr char kDescription[] =
    "JPEG 2000 is an image compression standard and coding system. It was created by the "
    "Joint Photographic Experts Group committee in 2000 with the intention of superseding "
    "their original discrete cosine transform-based JPEG standard (created in 1992) with a "
    "newly designed, wavelet-based method.";
}  // namespace

CJp2::CJp2()
    : CColourPage(res::Jp2PageTemplate(), res::IDC_JP2_COLOR, settings::kJp2c, &ImageSettings::jp2c,
                  kDescription) {}

}  // namespace app
