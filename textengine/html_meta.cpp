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

// The opening of the meta tag for the entry `key`, up to its value.
std::string MetaOpening(const char* key) { return std::string("<meta name=\"") + key + "\" content=\""; }

constexpr Unicode kReplacementCharacter = 0xfffd;

bool IsSurrogate(Unicode unit) { return unit >= 0xd800 && unit <= 0xdfff; }

// Appends one character of an entry's value: markup characters as references, any other
// through `map`. NUL is dropped rather than replaced: producers that write C strings pad
// or end values with it, and it stands for no character a reader could see.
void AppendCharacter(std::string& out, Unicode character, const UnicodeMap* map) {
  if (character == 0) return;
  if (const char* reference = MarkupReference(character)) {
    out += reference;
    return;
  }
  char encoded[8];
  const int n = map->mapUnicode(character, encoded, sizeof encoded);
  out.append(encoded, n);
}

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
    // A surrogate left over is no character; encoded as it stands it would make the
    // head invalid UTF-8.
    AppendCharacter(out, utf16 && IsSurrogate(unit) ? kReplacementCharacter : unit, map);
  }
  out += after;
}

void WriteInfoDate(std::string& out, Dict* info, const char* key, const char* before, const char* after,
                   const UnicodeMap* map) {
  Object value = info->lookup(key);
  if (!value.isString()) return;
  std::string_view date = value.getString()->toStr();
  if (date.starts_with("D:")) date.remove_prefix(2);
  out += before;
  // A date is ASCII and comes out as it stands; any other byte is taken as the character
  // it names, as in a text entry, so the head stays in the text encoding.
  for (char c : date) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
      AppendCharacter(out, byte, map);
    else if (const char* reference = MarkupReference(byte))
      out += reference;
    else if (byte != 0)
      out += c;
  }
  out += after;
}

std::string InfoEntries(Dict* info, const UnicodeMap* map) {
  std::string out;
  WriteInfoString(out, info, "Title", "<title>", "</title>\n", map);
  static constexpr const char* kMetaKeys[] = {"Subject", "Keywords", "Author", "Creator", "Producer"};
  for (const char* key : kMetaKeys) WriteInfoString(out, info, key, MetaOpening(key).c_str(), "\">\n", map);
  for (const char* key : {"CreationDate", "ModDate"})
    WriteInfoDate(out, info, key, MetaOpening(key).c_str(), "\">\n", map);
  return out;
}

}  // namespace textengine
