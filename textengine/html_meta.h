// The head of the HTML page that "-htmlmeta" wraps around the text: the document's
// information entries as a title and meta tags.
#pragma once

#include <string>

class Dict;
class UnicodeMap;

namespace textengine {

// The character reference for a markup character (&, <, > or "), or null for any other.
const char* MarkupReference(unsigned codePoint);

// Appends the information entry `key` of `info` to `out` as `before`, the value, `after`.
// The value is read as UTF-16BE when it starts with FE FF (an odd last byte pairs with a
// zero byte; a surrogate pair is one character, a lone surrogate U+FFFD), else one byte per
// code point; NUL is left out, every other code point goes through `map`, and &, <, >, "
// become character references so a value cannot change the page. A missing or non-string
// entry appends nothing. The objects stay the caller's.
void WriteInfoString(std::string& out, Dict* info, const char* key, const char* before, const char* after,
                     const UnicodeMap* map);

// Appends the date entry `key` of `info` as `before`, the value without a leading "D:"
// and otherwise as it stands (markup characters escaped, NUL left out, a byte above 7F
// through `map` as the code point it names), `after`. A missing or non-string entry
// appends nothing.
void WriteInfoDate(std::string& out, Dict* info, const char* key, const char* before, const char* after,
                   const UnicodeMap* map);

// All entries in their order: Title, Subject, Keywords, Author, Creator, Producer,
// CreationDate, ModDate.
std::string InfoEntries(Dict* info, const UnicodeMap* map);

}  // namespace textengine
