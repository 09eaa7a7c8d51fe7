// The head of the HTML page that "-htmlmeta" wraps around the text: the document's
// information entries as a title and meta tags.
#pragma once

#include <cstdio>

class Dict;
class UnicodeMap;

namespace textengine {

// Writes the information entry `key` of `info` as `before`, the value, `after`. The
// value is read as UTF-16BE when it starts with FE FF (an odd last byte pairs with a
// zero byte), else one byte per code point; each code point goes through `map`, and
// &, <, >, " become character references so a value cannot change the page. A missing
// or non-string entry writes nothing. `file` and the objects stay the caller's.
void WriteInfoString(FILE* file, Dict* info, const char* key, const char* before, const char* after,
                     const UnicodeMap* map);

// Writes the date entry `key` of `info` through `format` (one "%s"), without a leading
// "D:" and otherwise as it stands, markup characters escaped. A missing or non-string
// entry writes nothing.
void WriteInfoDate(FILE* file, Dict* info, const char* key, const char* format);

// All entries in their order: Title, Subject, Keywords, Author, Creator, Producer,
// CreationDate, ModDate.
void WriteInfoEntries(FILE* file, Dict* info, const UnicodeMap* map);

}  // namespace textengine
