// CJpc: the "JPC" page of the image settings, a colour page (CColourPage) for the
// key jpcc. UI thread only.
#pragma once

#include "app/colour_page.h"

namespace app {

class CJpc : public CColourPage {
  Q_OBJECT

 public:
  CJpc();
};

}  // namespace app
