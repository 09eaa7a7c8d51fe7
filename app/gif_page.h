// CGif: the "GIF" page of the image settings, a colour page (CColourPage) for the
// key gifc. UI thread only.
#pragma once

#include "app/colour_page.h"

namespace app {

class CGif : public CColourPage {
  Q_OBJECT

 public:
  CGif();
};

}  // namespace app
