// Fuzz target: the PDF kit's configuration file, parsed from memory and loaded from a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/pdfkit/kit_config.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFile file("kit-config-fuzz");
  const pdfkit::KitConfig parsed =
      pdfkit::ParseKitConfig(std::string_view(reinterpret_cast<const char*>(data), size));
  file.Write(data, size);
  // The file holds the same text, so it gives the same settings.
  if (!(pdfkit::LoadKitConfig(file.Path()) == parsed)) std::abort();
  return 0;
}
