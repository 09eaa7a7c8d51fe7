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

bool MatchFontFile(const std::string& family, bool bold, bool italic, FontFile& file) {
  std::lock_guard<std::mutex> lock(fontconfigMutex);
  if (!FcInit()) return false;
  PatternHandle pattern(FcPatternCreate());
  if (!pattern) return false;
  if (!family.empty())
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternHandle match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return false;
  FcChar8* path = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return false;
  file.path = reinterpret_cast<const char*>(path);
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
  file.index = index;
  file.bold = weight >= FC_WEIGHT_DEMIBOLD;
  file.italic = slant != FC_SLANT_ROMAN;
  return true;
}

// One thread's FreeType library and the faces it opened, released when the thread ends.
class ThreadFonts {
 public:
  struct Face {
    FaceHandle handle;
    FontFile file;
  };

  const Face* Find(const std::string& family, bool bold, bool italic) {
    if (!library_) {
      FT_Library library = nullptr;
      if (FT_Init_FreeType(&library) != 0) return nullptr;
      library_.reset(library);
    }
    const auto key = std::make_tuple(family, bold, italic);
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second.handle ? &found->second : nullptr;
    Face& face = faces_[key];  // a failed match is remembered too
    if (MatchFontFile(family, bold, italic, face.file)) {
      FT_Face opened = nullptr;
      if (FT_New_Face(library_.get(), face.file.path.c_str(), face.file.index, &opened) == 0) {
        face.handle.reset(opened);
        FT_Select_Charmap(opened, FT_ENCODING_UNICODE);
      }
    }
    return face.handle ? &face : nullptr;
  }

 private:
  // Faces are declared after the library so they are closed before it.
  LibraryHandle library_;
  std::map<std::tuple<std::string, bool, bool>, Face> faces_;
};

}  // namespace

bool OpenFont(const FontSpec& spec, OpenedFont& font) {
  thread_local ThreadFonts fonts;
  if (spec.height > kMaxFontHeight || spec.height < -kMaxFontHeight) return false;
  const bool bold = IsBold(spec.weight);
  const ThreadFonts::Face* face = fonts.Find(spec.face, bold, spec.italic);
  if (face == nullptr || !FT_IS_SCALABLE(face->handle.get())) return false;
  FT_Face ft = face->handle.get();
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
  font.emboldenOutlines = bold && !face->file.bold;
  font.slantOutlines = spec.italic && !face->file.italic;
  return true;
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
  std::unique_ptr<FcFontSet, FontSetCloser> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return families;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
      families.emplace_back(reinterpret_cast<const char*>(family));
  }
  return families;
}

}  // namespace imagekit
