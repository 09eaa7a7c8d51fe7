#include "imagekit/font_source.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "imagekit/text_drawing.h"

namespace imagekit {

namespace {

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct PatternCloser {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetCloser {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetCloser {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceCloser>;
using PatternHandle = std::unique_ptr<FcPattern, PatternCloser>;
using FontSetHandle = std::unique_ptr<FcFontSet, FontSetCloser>;

bool IsBold(int weight) { return weight >= 600; }

// What fontconfig chose for a family, weight and slant.
struct FontFile {
  std::string path;
  int index = 0;
  bool bold = false;
  bool italic = false;
};

// fontconfig's configuration is process-wide; matching is serialised.
std::mutex fontconfigMutex;

// The pattern fontconfig matches and sorts by for a family, weight and slant. Called with
// fontconfigMutex held and fontconfig started.
PatternHandle RequestPattern(const std::string& family, bool bold, bool italic) {
  PatternHandle pattern(FcPatternCreate());
  if (!pattern) return pattern;
  if (!family.empty())
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

// The file, weight and slant of a font fontconfig found. False without a file name.
bool ReadFontFile(const FcPattern* found, FontFile& file) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return false;
  file.path = reinterpret_cast<const char*>(path);
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(found, FC_INDEX, 0, &index);
  FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(found, FC_SLANT, 0, &slant);
  // A match that fontconfig makes bold or slanted by itself names the weight and slant
  // asked for; the file is neither, so the drawing supplies them as it does for any such face.
  FcBool embolden = FcFalse;
  FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
  FcMatrix* matrix = nullptr;
  const bool sheared = FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->xy != 0;
  file.index = index;
  file.bold = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
  file.italic = slant != FC_SLANT_ROMAN && !sheared;
  return true;
}

bool MatchFontFile(const std::string& family, bool bold, bool italic, FontFile& file) {
  std::lock_guard<std::mutex> lock(fontconfigMutex);
  if (!FcInit()) return false;
  PatternHandle pattern = RequestPattern(family, bold, italic);
  if (!pattern) return false;
  FcResult result = FcResultNoMatch;
  PatternHandle match(FcFontMatch(nullptr, pattern.get(), &result));
  return match && ReadFontFile(match.get(), file);
}

// fontconfig's order of preference for a family, weight and slant, trimmed to the fonts
// that add characters to those before them; empty when fontconfig cannot start.
FontSetHandle SortFontFiles(const std::string& family, bool bold, bool italic) {
  std::lock_guard<std::mutex> lock(fontconfigMutex);
  if (!FcInit()) return nullptr;
  PatternHandle pattern = RequestPattern(family, bold, italic);
  if (!pattern) return nullptr;
  FcResult result = FcResultNoMatch;
  return FontSetHandle(FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
}

// The first scalable font of `sorted` from position `from` on whose character set holds
// `c`: its position, and its file in `file`; -1 when there is none.
int NextFontHolding(const FcFontSet& sorted, int from, char32_t c, FontFile& file) {
  std::lock_guard<std::mutex> lock(fontconfigMutex);
  for (int i = std::max(from, 0); i < sorted.nfont; ++i) {
    const FcPattern* font = sorted.fonts[i];
    FcCharSet* characters = nullptr;
    FcBool scalable = FcTrue;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    if (scalable && FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
        FcCharSetHasChar(characters, FcChar32(c)) && ReadFontFile(font, file))
      return i;
  }
  return -1;
}

// One thread's FreeType library and the faces it opened, released when the thread ends.
class ThreadFonts {
 public:
  struct Face {
    FaceHandle handle;
    FontFile file;
  };

  const Face* Find(const std::string& family, bool bold, bool italic) {
    const auto key = std::make_tuple(family, bold, italic);
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second.handle ? &found->second : nullptr;
    Face& face = faces_[key];  // a failed match is remembered too
    if (MatchFontFile(family, bold, italic, face.file)) Open(face);
    return face.handle ? &face : nullptr;
  }

  // The face that stands in for `c` in the family and style; nullptr when no installed
  // face holds it. Fallback faces are opened apart from Find's, so sizing one for a
  // character leaves the requested face as it was.
  const Face* FindFallback(const std::string& family, bool bold, bool italic, char32_t c) {
    FallbackOrder& order = fallbackOrders_[std::make_tuple(family, bold, italic)];
    auto chosen = order.chosen.find(c);
    if (chosen != order.chosen.end()) return chosen->second;
    if (!order.sorted) {
      order.fonts = SortFontFiles(family, bold, italic);
      order.sorted = true;
    }
    const Face* result = nullptr;
    FontFile file;
    int next = 0;
    while (result == nullptr && order.fonts && (next = NextFontHolding(*order.fonts, next, c, file)) >= 0) {
      ++next;
      Face& face = fallbackFaces_[std::make_pair(file.path, file.index)];
      if (!face.handle) {
        face.file = file;
        Open(face);
      }
      // fontconfig's character set and the face's own map can disagree; the map decides.
      if (face.handle && FT_IS_SCALABLE(face.handle.get()) && FT_Get_Char_Index(face.handle.get(), c) != 0)
        result = &face;
    }
    order.chosen.emplace(c, result);
    return result;
  }

 private:
  // fontconfig's preference for one family and style, and what it gave each character.
  struct FallbackOrder {
    FontSetHandle fonts;
    bool sorted = false;
    std::map<char32_t, const Face*> chosen;  // nullptr: no face holds the character
  };

  // Opens face.file; the handle stays empty when FreeType cannot open it.
  void Open(Face& face) {
    if (!library_) {
      FT_Library library = nullptr;
      if (FT_Init_FreeType(&library) != 0) return;
      library_.reset(library);
    }
    FT_Face opened = nullptr;
    if (FT_New_Face(library_.get(), face.file.path.c_str(), face.file.index, &opened) == 0) {
      face.handle.reset(opened);
      FT_Select_Charmap(opened, FT_ENCODING_UNICODE);
    }
  }

  // Faces are declared after the library so they are closed before it.
  LibraryHandle library_;
  std::map<std::tuple<std::string, bool, bool>, Face> faces_;
  std::map<std::pair<std::string, int>, Face> fallbackFaces_;
  std::map<std::tuple<std::string, bool, bool>, FallbackOrder> fallbackOrders_;
};

ThreadFonts& CurrentThreadFonts() {
  thread_local ThreadFonts fonts;
  return fonts;
}

bool HeightRefused(const FontSpec& spec) {
  return spec.height > kMaxFontHeight || spec.height < -kMaxFontHeight;
}

// Sizes an opened face as `spec` asks and describes it in `font`.
bool SizeFace(const ThreadFonts::Face& face, const FontSpec& spec, OpenedFont& font) {
  FT_Face ft = face.handle.get();
  if (!FT_IS_SCALABLE(ft)) return false;
  // Windows measures a cell with the OS/2 table's ascent and descent when it has them.
  int ascentUnits = ft->ascender;
  int descentUnits = -ft->descender;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascentUnits = os2->usWinAscent;
    descentUnits = os2->usWinDescent;
  }
  const int cellUnits = ascentUnits + descentUnits;
  if (cellUnits <= 0 || ft->units_per_EM == 0) return false;
  double emPixels;
  if (spec.height > 0) {
    font.lineHeight = spec.height;
    emPixels = double(spec.height) * ft->units_per_EM / cellUnits;
  } else {
    emPixels = spec.height < 0 ? -double(spec.height) : 16.0;
    font.lineHeight = std::max(1, int(std::lround(emPixels * cellUnits / ft->units_per_EM)));
  }
  if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(emPixels * 64)), 72, 72) != 0) return false;
  font.face = ft;
  font.ascent = int(std::lround(double(font.lineHeight) * ascentUnits / cellUnits));
  font.emboldenOutlines = IsBold(spec.weight) && !face.file.bold;
  font.slantOutlines = spec.italic && !face.file.italic;
  return true;
}

}  // namespace

bool OpenFont(const FontSpec& spec, OpenedFont& font) {
  if (HeightRefused(spec)) return false;
  const ThreadFonts::Face* face = CurrentThreadFonts().Find(spec.face, IsBold(spec.weight), spec.italic);
  return face != nullptr && SizeFace(*face, spec, font);
}

bool OpenFallbackFont(const FontSpec& spec, char32_t c, OpenedFont& font) {
  if (HeightRefused(spec)) return false;
  const ThreadFonts::Face* face =
      CurrentThreadFonts().FindFallback(spec.face, IsBold(spec.weight), spec.italic, c);
  return face != nullptr && SizeFace(*face, spec, font);
}

std::vector<std::string> InstalledFontFamilies() {
  std::vector<std::string> families;
  std::lock_guard<std::mutex> lock(fontconfigMutex);
  if (!FcInit()) return families;
  PatternHandle pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetCloser> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr));
  if (!pattern || !objects) return families;
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FontSetHandle fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return families;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
      families.emplace_back(reinterpret_cast<const char*>(family));
  }
  return families;
}

}  // namespace imagekit
