/*
 * Builds the RAS settings page as a CColourPage from the RAS template, whose colour list offers
 * only True Color and 256 Grays, with the rasc key and member.
 */
#include "app/ras_page.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app {

namespace {
constexpr char kDescription[] =
    "The RAS file extension is related to Sun Raster format. The Sun Raster format is the "
    "native bitmap format on the Sun UNIX platforms. It is a simple bitmap format with wide "
    "distribution, particularly in the UNIX world. The default extension for Sun Raster files "
    "is RAS.";
}  // namespace

CRas::CRas()
    : CColourPage(res::RasPageTemplate(), res::IDC_RAS_COLOR, settings::kRasc, &ImageSettings::rasc,
                  kDescription) {}

}  // namespace app
