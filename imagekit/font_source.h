// Fonts for text drawing: a face found through fontconfig, opened with FreeType.
#pragma once

#include <string>
#include <vector>

namespace imagekit {

struct FontSpec;

// A FreeType face sized so that one line (ascent plus descent, as Windows measures a
// character cell) is `lineHeight` pixels, with the styling the face itself lacks.
// Borrowed from the calling thread's font cache: valid on that thread until the next
// OpenFont call there.
struct OpenedFont {
  void* face = nullptr;           // FT_Face; kept opaque so FreeType stays out of this header
  int lineHeight = 0;             // pixels per line
  int ascent = 0;                 // pixels from a line's top to its baseline
  bool emboldenOutlines = false;  // bold asked for, the matched face is not bold
  bool slantOutlines = false;     // italic asked for, the matched face is upright
};

// Heights beyond this many pixels are refused: no page is that tall, and glyph sizes
// then stay within FreeType's and int's range.
constexpr int kMaxFontHeight = 16384;

// Finds the font the FontSpec asks for: the installed face of that family, weight and slant, or
// fontconfig's best match when there is none. A height of 0 or less is an em height of
// -height pixels, as Windows takes it (0: 16 pixels). Returns false when no font file
// loads or the height is beyond kMaxFontHeight. Thread-safe: each thread has its own FreeType library and
// open faces.
bool OpenFont(const FontSpec& spec, OpenedFont& font);

// Opens the face that stands in for character `c` when the face OpenFont gives for `spec`
// lacks it, as the platform's text drawing links fonts: the first face in fontconfig's
// order of preference for the requested family, weight and slant whose character set holds
// `c`, sized and styled as OpenFont would size and style it. Returns false when no
// installed face holds `c` or the height is refused. The lookup is made once per thread,
// family, style and character. Borrowed like OpenFont's font: valid on the calling thread
// until OpenFallbackFont is next called there with another height, weight or slant;
// OpenFont calls do not disturb it. Thread-safe.
bool OpenFallbackFont(const FontSpec& spec, char32_t c, OpenedFont& font);

// Every family name of the installed scalable fonts, the names that OpenFont finds, in
// fontconfig's order: a family is named once for each of its font files, and a font with
// several family names gives each. Empty when fontconfig cannot start. Thread-safe.
std::vector<std::string> InstalledFontFamilies();

}  // namespace imagekit
