/*
 * Builds the PCX settings page from its template, giving CColourPage the PCX colour list id, the
 * pcxc settings key and member, and a description.
 */
#include "app/pcx_page.h"

#include "app/res/dialog_template.h"
#include "app/res/resource.h"

namespace app {

namespace {
constexpr char kDescription[] =
    "PCX is the native file format for PC Paintbrush (PCX = 'Personal Computer eXchange') and "
    "became one of the first widely accepted DOS imaging standards.";
}  // namespace

CPcx::CPcx()
    : CColourPage(res::PcxPageTemplate(), res::IDC_PCX_COLOR, settings::kPcxc, &ImageSettings::pcxc,
                  kDescription) {}

}  // namespace app
