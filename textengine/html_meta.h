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
// zero byte; a surrogate pair is one character), else one byte per code point; each code
// point goes through `map`, and &, <, >, " become character references so a value cannot
// change the page. A missing or non-string entry appends nothing. The objects stay the
// caller's.
void WriteInfoString(std::string& out, Dict* info, const char* key, const char* before, const char* after,
                     const UnicodeMap* map);

// Appends the date entry `key` of `info` as `before`, the value without a leading "D:"
// and otherwise as it stands (markup characters escaped), `after`. A missing or non-string
// entry appends nothing.
void WriteInfoDate(std::string& out, Dict* info, const char* key, const char* before, const char* after);

// All entries in their order: Title, Subject, Keywords, Author, Creator, Producer,
// CreationDate, ModDate.
std::string InfoEntries(Dict* info, const UnicodeMap* map);

}  // namespace textengine
