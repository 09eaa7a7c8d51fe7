// CPng: the "PNG" page of the image settings, a colour page (CColourPage) for the
// key pngc. UI thread only.
#pragma once

#include "app/colour_page.h"

namespace app {

class CPng : public CColourPage {
  Q_OBJECT

 public:
  CPng();
};

}  // namespace app
