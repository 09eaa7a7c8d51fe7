// CPcx: the "PCX" page of the image settings, a colour page (CColourPage) for the
// key pcxc. UI thread only.
#pragma once

#include "app/colour_page.h"

namespace app {

class CPcx : public CColourPage {
  Q_OBJECT

 public:
  CPcx();
};

}  // namespace app
