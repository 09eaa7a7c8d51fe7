// CBmpp: the "BMP" page of the image settings, a colour page (CColourPage) for the
// key bmpc. UI thread only.
#pragma once

#include "app/colour_page.h"

namespace app {

class CBmpp : public CColourPage {
  Q_OBJECT

 public:
  CBmpp();
};

}  // namespace app
