// CTga: the "TGA" page of the image settings, a colour page (CColourPage) for the
// key tgac. UI thread only.
#pragma once

#include "app/colour_page.h"

namespace app {

class CTga : public CColourPage {
  Q_OBJECT

 public:
  CTga();
};

}  // namespace app
