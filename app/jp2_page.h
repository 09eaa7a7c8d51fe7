// CJp2: the "JP2" page of the image settings, a colour page (CColourPage) for the
// key jp2c. UI thread only.
#pragma once

#include "app/colour_page.h"

namespace app {

class CJp2 : public CColourPage {
  Q_OBJECT

 public:
  CJp2();
};

}  // namespace app
