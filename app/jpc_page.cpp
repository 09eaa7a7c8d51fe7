/*
 * Builds the JPC page from CColourPage alone: the template, colour control IDC_JPC_COLOR, key
 * kJpcc and member jpcc tie the combo box to one setting, and kDescription supplies the
 * description text shown on the page.
 */
#include "app/jpc_page.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app {

namespace {
constexpr char kDescription[] =
    "JPC is an image file similar to JPEG-1, and it is in connection with File containing "
    "JPEG 2000 Code. There is no standardized extension for code-stream data because "
    "code-stream data is not to be considered to be stored in files in first place, though "
    "when done for testing purposes, the extension .JPC or .J2K appear frequently.";
}  // namespace

CJpc::CJpc()
    : CColourPage(res::JpcPageTemplate(), res::IDC_JPC_COLOR, settings::kJpcc, &ImageSettings::jpcc,
                  kDescription) {}

}  // namespace app
