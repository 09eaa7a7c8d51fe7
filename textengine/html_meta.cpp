#include "textengine/html_meta.h"

#include <string>
#include <string_view>

#include "Object.h"  // brings Dict.h in the order the kit needs
#include "UnicodeMap.h"

namespace textengine {
namespace {

// The character reference for a markup character, or null.
const char* MarkupReference(unsigned codePoint) {
  switch (codePoint) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return nullptr;
  }
}

std::string EscapeBytes(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    const char* reference = MarkupReference(static_cast<unsigned char>(c));
    escaped += reference ? reference : std::string(1, c);
  }
  return escaped;
}

}  // namespace

void WriteInfoString(FILE* file, Dict* info, const char* key, const char* before, const char* after,
                     const UnicodeMap* map) {
  Object value = info->lookup(key);
  if (!value.isString()) return;
  const std::string& bytes = value.getString()->toStr();
  std::fputs(before, file);
  const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xfe &&
                     static_cast<unsigned char>(bytes[1]) == 0xff;
  auto byteAt = [&bytes](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
  };
  for (std::size_t i = utf16 ? 2 : 0; i < bytes.size(); i += utf16 ? 2 : 1) {
    const Unicode unit = utf16 ? (byteAt(i) << 8) | byteAt(i + 1) : byteAt(i);
    if (const char* reference = MarkupReference(unit)) {
      std::fputs(reference, file);
      continue;
    }
    char encoded[8];
    const int n = map->mapUnicode(unit, encoded, sizeof encoded);
    std::fwrite(encoded, 1, n, file);
  }
  std::fputs(after, file);
}

void WriteInfoDate(FILE* file, Dict* info, const char* key, const char* format) {
  Object value = info->lookup(key);
  if (!value.isString()) return;
  std::string_view date = value.getString()->toStr();
  if (date.starts_with("D:")) date.remove_prefix(2);
  std::fprintf(file, format, EscapeBytes(date).c_str());
}

void WriteInfoEntries(FILE* file, Dict* info, const UnicodeMap* map) {
  WriteInfoString(file, info, "Title", "<title>", "</title>\n", map);
  static constexpr const char* kMetaKeys[] = {"Subject", "Keywords", "Author", "Creator", "Producer"};
  for (const char* key : kMetaKeys) {
    std::string before = std::string("<meta name=\"") + key + "\" content=\"";
    WriteInfoString(file, info, key, before.c_str(), "\">\n", map);
  }
  WriteInfoDate(file, info, "CreationDate", "<meta name=\"CreationDate\" content=\"%s\">\n");
  WriteInfoDate(file, info, "ModDate", "<meta name=\"ModDate\" content=\"%s\">\n");
}

}  // namespace textengine
