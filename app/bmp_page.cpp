/*
 * Gives CColourPage everything the BMP page differs by: its template, colour list id, settings
 * key, stored field and description. CColourPage does all of the page's work.
 */
#include "app/bmp_page.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app {

namespace {
constexpr char kDescription[] =
    "The BMP file format, also known as bitmap or Device Independent Bitmap (DIB) file "
    "format, is a image file format used to store bitmap digital images, especially on "
    "Microsoft Windows and OS/2 operating systems.";
}  // namespace

CBmpp::CBmpp()
    : CColourPage(res::BmpPageTemplate(), res::IDC_BMP_COLOR, settings::kBmpc, &ImageSettings::bmpc,
                  kDescription) {}

}  // namespace app
