#include "encoder_checks.h"

namespace imagekit::test {
namespace {

TEST(BmpEncoder, EveryDepthReadsBackWithItsPaletteAndResolution) {
  // Depth per sample and whether the reader built a colour map from the file's palette.
  struct Case {
    Kind kind;
    const char* depthAndClass;
  };
  const Case cases[] = {
      {Kind::Bw, "1 PseudoClass"},         {Kind::Colour16, "4 PseudoClass"},
      {Kind::Colour256, "8 PseudoClass"},  {Kind::Grey256, "8 PseudoClass"},
      {Kind::TrueColour, "8 DirectClass"},
  };
  fenwolde::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    const Image image = MakeImage(c.kind);
    const std::string path = Save(dir, "page.bmp", [&](std::FILE* f) { return WriteBmp(image, f); });
    EXPECT_EQ(Identify(path, "%m"), "BMP3");
    const std::string depthAndClass = Identify(path, "%z %r");  // "%r" goes on with the colour space
    EXPECT_EQ(depthAndClass.substr(0, std::string(c.depthAndClass).size()), c.depthAndClass);
    ExpectLosslessCopy(path, image, true);
  }
}

}  // namespace
}  // namespace imagekit::test
