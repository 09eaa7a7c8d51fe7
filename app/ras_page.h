// CRas: the "RAS" page of the image settings, a colour page (CColourPage) for the
// key rasc. UI thread only.
#pragma once

#include "app/colour_page.h"

namespace app {

class CRas : public CColourPage {
  Q_OBJECT

 public:
  CRas();
};

}  // namespace app
