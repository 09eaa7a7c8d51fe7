#include "textengine/html_meta.h"

#include <string>
#include <string_view>

#include "Object.h"  // brings Dict.h in the order the kit needs
#include "UnicodeMap.h"

namespace textengine {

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

namespace {

std::string EscapeBytes(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    const char* reference = MarkupReference(static_cast<unsigned char>(c));
    escaped += reference ? reference : std::string(1, c);
  }
  return escaped;
}

// The opening of the meta tag for the entry `key`, up to its value.
std::string MetaOpening(const char* key) { return std::string("<meta name=\"") + key + "\" content=\""; }

}  // namespace

void WriteInfoString(std::string& out, Dict* info, const char* key, const char* before, const char* after,
                     const UnicodeMap* map) {
  Object value = info->lookup(key);
  if (!value.isString()) return;
  const std::string& bytes = value.getString()->toStr();
  out += before;
  const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xfe &&
                     static_cast<unsigned char>(bytes[1]) == 0xff;
  auto byteAt = [&bytes](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
  };
  const std::size_t step = utf16 ? 2 : 1;
  for (std::size_t i = utf16 ? 2 : 0; i < bytes.size(); i += step) {
    Unicode unit = utf16 ? (byteAt(i) << 8) | byteAt(i + 1) : byteAt(i);
    // A surrogate pair is one character outside the basic plane.
    if (utf16 && unit >= 0xd800 && unit <= 0xdbff && i + 3 < bytes.size()) {
      const Unicode low = (byteAt(i + 2) << 8) | byteAt(i + 3);
      if (low >= 0xdc00 && low <= 0xdfff) {
        unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
        i += step;
      }
    }
    if (const char* reference = MarkupReference(unit)) {
      out += reference;
      continue;
    }
    char encoded[8];
    const int n = map->mapUnicode(unit, encoded, sizeof encoded);
    out.append(encoded, n);
  }
  out += after;
}

void WriteInfoDate(std::string& out, Dict* info, const char* key, const char* before, const char* after) {
  Object value = info->lookup(key);
  if (!value.isString()) return;
  std::string_view date = value.getString()->toStr();
  if (date.starts_with("D:")) date.remove_prefix(2);
  out += before + EscapeBytes(date) + after;
}

std::string InfoEntries(Dict* info, const UnicodeMap* map) {
  std::string out;
  WriteInfoString(out, info, "Title", "<title>", "</title>\n", map);
  static constexpr const char* kMetaKeys[] = {"Subject", "Keywords", "Author", "Creator", "Producer"};
  for (const char* key : kMetaKeys) WriteInfoString(out, info, key, MetaOpening(key).c_str(), "\">\n", map);
  for (const char* key : {"CreationDate", "ModDate"})
    WriteInfoDate(out, info, key, MetaOpening(key).c_str(), "\">\n");
  return out;
}

}  // namespace textengine
