#include "imagekit/text_drawing.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "imagekit/font_source.h"
#include "test_images.h"

namespace imagekit {
namespace {

using test::ColourAt;
using test::IndexAt;
using test::MakeImage;
using test::SetColour;

const PaletteEntry kWhite{255, 255, 255, 0};
const PaletteEntry kInk{30, 60, 200, 0};

FontSpec Sans(int height, int weight = 400, bool italic = false, bool underline = false) {
  return FontSpec{"DejaVu Sans", height, weight, italic, underline};
}

Image WhitePage(int width, int height) {
  Image image = MakeImage(width, height, 24);
  for (int top = 0; top < height; ++top)
    for (int x = 0; x < width; ++x) SetColour(image, x, top, kWhite);
  return image;
}

struct Ink {
  int count = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  bool foreign = false;  // a pixel that is neither paper nor ink
};

Ink FindInk(const Image& image) {
  Ink ink;
  for (int top = 0; top < image.Height(); ++top)
    for (int x = 0; x < image.Width(); ++x) {
      const PaletteEntry c = ColourAt(image, x, top);
      if (c == kWhite) continue;
      ink.foreign = ink.foreign || !(c == kInk);
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, top);
      ink.bottom = std::max(ink.bottom, top);
    }
  return ink;
}

class TextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (MeasureText("H", Sans(20)).height == 0) GTEST_SKIP() << "no scalable font installed";
  }
};

TEST_F(TextDrawing, MeasuresLinesTimesCellHeightAndTheWidestLine) {
  const int one = MeasureText("H", Sans(20)).width;
  ASSERT_GT(one, 0);
  struct Case {
    const char* text;
    int width, height;
  };
  const Case cases[] = {
      {"H", one, 20},      {"HH", 2 * one, 20}, {"H\nHH", 2 * one, 40}, {"HH\r\nH", 2 * one, 40},
      {"H\rH\n", one, 60}, {"", 0, 20},         {"\n\n", 0, 60},
  };
  for (const Case& c : cases) {
    const TextExtent extent = MeasureText(c.text, Sans(20));
    EXPECT_EQ(extent.width, c.width) << c.text;
    EXPECT_EQ(extent.height, c.height) << c.text;
  }
  EXPECT_EQ(MeasureText("H", Sans(37)).height, 37);
  EXPECT_GT(MeasureText("Hello", Sans(20, 700)).width, MeasureText("Hello", Sans(20)).width);
}

TEST_F(TextDrawing, UnknownFaceFallsBackToFontconfigsMatch) {
  const FontSpec missing{"No Such Face Anywhere", 24, 400, false, false};
  const TextExtent extent = MeasureText("Watermark", missing);
  EXPECT_GT(extent.width, 0);
  EXPECT_EQ(extent.height, 24);
  Image image = WhitePage(200, 40);
  EXPECT_TRUE(DrawText(image, 0, 30, "Watermark", kInk, missing));
  EXPECT_GT(FindInk(image).count, 0);
}

// The watermark page lists these names; each must be a face the text drawing can use.
TEST_F(TextDrawing, InstalledFamiliesAreNamesTheDrawingOpens) {
  std::vector<std::string> families = InstalledFontFamilies();
  ASSERT_FALSE(families.empty());
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  for (const std::string& family : families) {
    const TextExtent extent = MeasureText("Wm", FontSpec{family, 20, 400, false, false});
    EXPECT_GT(extent.width, 0) << family;
    EXPECT_EQ(extent.height, 20) << family;
  }
}

TEST_F(TextDrawing, MaskBottomRowLandsOnRowYAndInkIsSolid) {
  const std::string text = "Fenwolde\nJy";
  const TextExtent extent = MeasureText(text, Sans(30));
  Image image = WhitePage(400, 200);
  ASSERT_TRUE(DrawText(image, 25, 150, text, kInk, Sans(30)));
  const Ink ink = FindInk(image);
  ASSERT_GT(ink.count, 0);
  EXPECT_FALSE(ink.foreign) << "every painted pixel takes the colour, no blending";
  // Inside the mask: columns x .. x + width + height - 1, rows y - height + 1 .. y.
  EXPECT_GE(ink.left, 25);
  EXPECT_LT(ink.right, 25 + extent.width + extent.height);
  EXPECT_GE(ink.top, 150 - extent.height + 1);
  EXPECT_LE(ink.bottom, 150);
  // The text fills its box: ink starts near the top and "Jy" descends near the bottom.
  EXPECT_LE(ink.top, 150 - extent.height + 1 + 10);
  EXPECT_GE(ink.bottom, 150 - 8);
  EXPECT_LE(ink.left, 25 + 4);
}

TEST_F(TextDrawing, ClipsAtEveryImageEdgeLikeACutOutOfALargerPage) {
  const std::string text = "Edge\ncases";
  struct Case {
    int x, y;
  };
  const Case cases[] = {{-7, 10}, {-30, 70}, {50, 85}, {30, 40}, {0, 0}, {-500, 30}, {100, 500}};
  for (const Case& c : cases) {
    // The same text on a page larger by 100 on every side, then cut back.
    Image large = WhitePage(280, 260);
    ASSERT_TRUE(DrawText(large, c.x + 100, c.y + 100, text, kInk, Sans(28)));
    Image small = WhitePage(80, 60);
    ASSERT_TRUE(DrawText(small, c.x, c.y, text, kInk, Sans(28)));
    int wrong = 0;
    for (int top = 0; top < 60; ++top)
      for (int x = 0; x < 80; ++x) wrong += !(ColourAt(small, x, top) == ColourAt(large, x + 100, top + 100));
    EXPECT_EQ(wrong, 0) << c.x << "," << c.y;
  }
}

TEST_F(TextDrawing, BottomRowBelowTheImageIsDropped) {
  // Bottom position: the mask's bottom row is row H, one row below the image.
  Image image = WhitePage(200, 60);
  ASSERT_TRUE(DrawText(image, 0, 60, "Under_", kInk, Sans(30, 400, false, true)));
  const Ink ink = FindInk(image);
  EXPECT_GT(ink.count, 0);
  EXPECT_LE(ink.bottom, 59);
}

TEST_F(TextDrawing, UnderlineSpansTheLineAndStylesChangeTheInk) {
  Image plain = WhitePage(300, 60);
  Image underlined = WhitePage(300, 60);
  ASSERT_TRUE(DrawText(plain, 5, 50, "abc def", kInk, Sans(30)));
  ASSERT_TRUE(DrawText(underlined, 5, 50, "abc def", kInk, Sans(30, 400, false, true)));
  const int width = MeasureText("abc def", Sans(30)).width;
  // Some row holds an unbroken run as long as the text, below the baseline.
  int longest = 0;
  for (int top = 0; top < 60; ++top) {
    int run = 0;
    for (int x = 0; x < 300; ++x) {
      run = ColourAt(underlined, x, top) == kInk ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GE(longest, width - 1);
  EXPECT_GT(FindInk(underlined).count, FindInk(plain).count);

  Image bold = WhitePage(300, 60);
  Image italic = WhitePage(300, 60);
  ASSERT_TRUE(DrawText(bold, 5, 50, "abc def", kInk, Sans(30, 700)));
  ASSERT_TRUE(DrawText(italic, 5, 50, "abc def", kInk, Sans(30, 400, true)));
  EXPECT_GT(FindInk(bold).count, FindInk(plain).count);
  int differ = 0;
  for (int top = 0; top < 60; ++top)
    for (int x = 0; x < 300; ++x) differ += !(ColourAt(italic, x, top) == ColourAt(plain, x, top));
  EXPECT_GT(differ, 50);
}

TEST_F(TextDrawing, PaletteImagesTakeTheNearestEntry) {
  Image grey = MakeImage(120, 40, 8);
  grey.SetGreyPalette();
  ASSERT_TRUE(DrawText(grey, 2, 35, "Grey", PaletteEntry{100, 100, 100, 0}, Sans(30)));
  Image mono = MakeImage(120, 40, 1);
  mono.Palette()[1] = kWhite;
  for (int top = 0; top < 40; ++top)
    for (int x = 0; x < 120; ++x) mono.SetPixelIndex(x, top, 1);
  ASSERT_TRUE(DrawText(mono, 2, 35, "Grey", PaletteEntry{0, 0, 255, 0}, Sans(30)));  // red is nearer black
  int greyInk = 0, monoInk = 0, other = 0;
  for (int top = 0; top < 40; ++top)
    for (int x = 0; x < 120; ++x) {
      const int g = IndexAt(grey, x, top);
      greyInk += g == 100;
      other += g != 0 && g != 100;
      monoInk += IndexAt(mono, x, top) == 0;
    }
  EXPECT_GT(greyInk, 0);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(monoInk, greyInk);
}

TEST_F(TextDrawing, HugeOrFarOffTextOnlyCostsItsVisiblePart) {
  Image image = WhitePage(64, 48);
  const Image blank = image;
  struct Case {
    int x, y, height;
    bool drawn, inked;
  };
  const Case cases[] = {
      {-3000, 9383, 16384, true, true},  // the second line's giant block covers the page
      {0, 40, 16385, false, false},      // beyond the largest height: no font
      {0, 40, -16385, false, false},
      {INT_MIN, INT_MAX, 40, true, false},  // far outside: nothing painted
      {INT_MAX, INT_MIN, 40, true, false},
  };
  for (const Case& c : cases) {
    Image page = blank;
    EXPECT_EQ(DrawText(page, c.x, c.y, "\u2588\n\u2588", kInk, Sans(c.height)), c.drawn)
        << c.height;  // full blocks
    EXPECT_EQ(FindInk(page).count > 0, c.inked) << c.x << "," << c.y << " " << c.height;
  }
  EXPECT_EQ(MeasureText("W", Sans(16385)).height, 0);
  // Many lines of large text do not overflow the measure.
  const TextExtent tall = MeasureText(std::string(200000, '\n'), Sans(16384));
  EXPECT_EQ(tall.height, INT_MAX);
}

bool IsInstalled(const std::string& family) {
  const std::vector<std::string> families = InstalledFontFamilies();
  return std::find(families.begin(), families.end(), family) != families.end();
}

// The installed families with a font that holds every character of `text`, as fontconfig
// lists them: the faces that may stand in for those characters.
std::vector<std::string> FamiliesHolding(const std::string& text) {
  std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> characters(FcCharSetCreate(), FcCharSetDestroy);
  const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
  for (int at = 0, length = 0; at < int(text.size()); at += length) {
    FcChar32 c = 0;
    length = FcUtf8ToUcs4(bytes + at, &c, int(text.size()) - at);
    if (length <= 0) break;
    FcCharSetAddChar(characters.get(), c);
  }
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters.get());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> family(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                     FcObjectSetDestroy);
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), family.get()), FcFontSetDestroy);
  std::vector<std::string> families;
  FcChar8* name = nullptr;
  for (int i = 0; fonts && i < fonts->nfont; ++i)
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
      families.emplace_back(reinterpret_cast<const char*>(name));
  std::sort(families.begin(), families.end());
  return families;
}

bool SamePixels(const Image& a, const Image& b) {
  return std::equal(a.Bits(), a.Bits() + a.ImageBytes(), b.Bits(), b.Bits() + b.ImageBytes());
}

// A text in several scripts, each part drawn in one face: the chosen one or another.
struct ScriptPart {
  const char* text;
  bool inChosenFace;
};
struct MixedText {
  const char* face;
  int weight;
  bool italic;
  std::vector<ScriptPart> parts;
};

std::string Joined(const MixedText& mixed) {
  std::string text;
  for (const ScriptPart& part : mixed.parts) text += part.text;
  return text;
}

// The parts drawn one after another, each in its own face on the chosen face's baseline
// (`other` for the parts that are not in the chosen face).
Image DrawPartsApart(const MixedText& mixed, const std::string& other, int x, int y, int height) {
  Image page = WhitePage(420, 64);
  OpenedFont chosen;
  EXPECT_TRUE(OpenFont(FontSpec{mixed.face, height, mixed.weight, mixed.italic, false}, chosen));
  const int chosenAscent = chosen.ascent;
  int pen = x;
  for (const ScriptPart& part : mixed.parts) {
    const FontSpec font{part.inChosenFace ? mixed.face : other, height, mixed.weight, mixed.italic, false};
    OpenedFont own;
    EXPECT_TRUE(OpenFont(font, own));
    DrawText(page, pen, y + chosenAscent - own.ascent, part.text, kInk, font);
    pen += MeasureText(part.text, font).width;
  }
  return page;
}

// "Überprüft 検査": the chosen face lacks one script; another installed face draws it.
TEST_F(TextDrawing, CharactersTheFaceLacksAreDrawnInAFaceThatHasThem) {
  if (!IsInstalled("Droid Sans Fallback") || !IsInstalled("Nimbus Sans"))
    GTEST_SKIP() << "tools/install-deps.sh installs the faces this needs";
  const MixedText cases[] = {
      {"Nimbus Sans", 400, false, {{"\u00dcberpr\u00fcft ", true}, {"\u691c\u67fb", false}}},
      {"Arial", 400, false, {{"\u00dcberpr\u00fcft ", true}, {"\u691c\u67fb", false}}},
      {"DejaVu Sans", 400, false, {{"\u00dcberpr\u00fcft ", true}, {"\u691c\u67fb", false}}},
      {"Droid Sans Fallback", 400, false, {{"\u00dcberpr\u00fcft", false}, {" \u691c\u67fb", true}}},
      {"Nimbus Sans", 700, true, {{"\u00dcberpr\u00fcft ", true}, {"\u691c\u67fb", false}}},
  };
  constexpr int kX = 6, kY = 54, kHeight = 32;
  for (const MixedText& c : cases) {
    const std::string text = Joined(c);
    const FontSpec chosen{c.face, kHeight, c.weight, c.italic, false};
    Image drawn = WhitePage(420, 64);
    ASSERT_TRUE(DrawText(drawn, kX, kY, text, kInk, chosen));
    std::string other;
    for (const ScriptPart& part : c.parts) other += part.inChosenFace ? "" : part.text;
    const std::vector<std::string> holders = FamiliesHolding(other);
    ASSERT_EQ(std::find(holders.begin(), holders.end(), c.face), holders.end()) << c.face;
    std::string standIn;
    for (const std::string& family : holders)
      if (SamePixels(drawn, DrawPartsApart(c, family, kX, kY, kHeight))) {
        standIn = family;
        break;
      }
    EXPECT_FALSE(standIn.empty()) << c.face << ": no face that holds \"" << other << "\" draws it as drawn";
    // The measure holds every part, so the stamp's box fits; each part shows ink.
    int pen = kX;
    for (const ScriptPart& part : c.parts) {
      const FontSpec own{part.inChosenFace ? c.face : standIn, kHeight, c.weight, c.italic, false};
      const int width = MeasureText(part.text, own).width;
      Image alone = WhitePage(420, 64);
      for (int top = 0; top < 64; ++top)
        for (int x = pen; x < pen + width; ++x) SetColour(alone, x, top, ColourAt(drawn, x, top));
      EXPECT_GT(FindInk(alone).count, 0) << c.face << " " << part.text;
      pen += width;
    }
    EXPECT_EQ(MeasureText(text, chosen).width, pen - kX) << c.face << " in " << standIn;
    EXPECT_EQ(MeasureText(text, chosen).height, kHeight);
  }
}

// Texts whose characters the face holds, control characters and characters that no
// installed face holds (a private-use one) draw as they did before other faces stood in: hashes of the
// pixels recorded then. After a FreeType or font package update, look at the drawing and
// record again.
TEST_F(TextDrawing, TextTheFaceHoldsDrawsAsRecorded) {
  if (!IsInstalled("Droid Sans Fallback") || !IsInstalled("Nimbus Sans"))
    GTEST_SKIP() << "tools/install-deps.sh installs the faces this needs";
  struct Case {
    const char* text;
    FontSpec font;
    uint64_t hash;
  };
  const Case cases[] = {
      {"Fenwolde sample 1/2\nsecond line", {"DejaVu Sans", 28, 700, true, true}, 0x610e50a427bca7b1ull},
      {"\u00dcberpr\u00fcft \u2013 \u00c6r\u00f8 \u00bd\ta\u0085\U0010FFFDb",  // another face holds U+0085
       {"Nimbus Sans", 24, 400, false, false},
       0xc9c2304a1a82e1baull},
      {"\u691c\u67fb \u6e08\u307f", {"Droid Sans Fallback", -30, 400, false, true}, 0x287f737308f07ab8ull},
  };
  for (const Case& c : cases) {
    Image page = WhitePage(320, 80);
    ASSERT_TRUE(DrawText(page, 4, 75, c.text, kInk, c.font));
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (size_t i = 0; i < page.ImageBytes(); ++i) hash = (hash ^ page.Bits()[i]) * 1099511628211ull;
    EXPECT_EQ(hash, c.hash) << c.font.face;
  }
}

// Droid Sans Fallback comes as one upright regular file: bold and italic are made from it,
// as for any face without those files, whether it is the chosen face or stands in.
TEST_F(TextDrawing, BoldAndItalicAreMadeForAFaceWithoutThem) {
  if (!IsInstalled("Droid Sans Fallback")) GTEST_SKIP() << "tools/install-deps.sh installs the face";
  const std::string text = "\u691c\u67fb";
  Image regular = WhitePage(160, 50);
  ASSERT_TRUE(DrawText(regular, 4, 45, text, kInk, FontSpec{"Droid Sans Fallback", 40, 400, false, false}));
  Image bold = WhitePage(160, 50);
  ASSERT_TRUE(DrawText(bold, 4, 45, text, kInk, FontSpec{"Droid Sans Fallback", 40, 700, false, false}));
  Image italic = WhitePage(160, 50);
  ASSERT_TRUE(DrawText(italic, 4, 45, text, kInk, FontSpec{"Droid Sans Fallback", 40, 400, true, false}));
  EXPECT_GT(FindInk(bold).count, FindInk(regular).count * 11 / 10);
  EXPECT_FALSE(SamePixels(italic, regular));
  EXPECT_GT(FindInk(italic).right, FindInk(regular).right);  // the tops lean right
}

TEST(TextDrawingRefusals, NoImageIsRefused) {
  Image empty;
  EXPECT_FALSE(DrawText(empty, 0, 10, "x", kInk, Sans(12)));
  EXPECT_FALSE(empty.LastError().empty());
}

}  // namespace
}  // namespace imagekit
