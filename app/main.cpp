// The desktop program's entry.
#include "app/convert_app.h"

int main(int argc, char** argv) {
  app::CConvertApp theApp;
  return theApp.Run(argc, argv);
}
