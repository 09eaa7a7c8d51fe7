// Replacing the contents of a small file that the user owns and may have protected, such
// as a settings file.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Gives the file at `path` the contents `content`, where `old_content` is what it holds
// now (empty for a file that does not exist yet). A link is followed to its file.
//
// An existing file is written only when it is not read-only: when its owner's write bit
// is set and the process may write it. It keeps its mode, owner and group. Normally a new
// file in the same folder takes the old one's name, so a crash or a full disk leaves the
// old or the new contents whole; where the folder takes no new file but the file itself
// may be written, the file is rewritten in place, with room claimed first and the old
// contents put back when the write fails part-way. A missing file is created with the
// default mode (0666 less the umask), and its folder must exist.
//
// Returns false, leaving the file as it was, when it may not or could not be written.
// Not serialised: callers that may race on one file hold their own lock.
bool StoreFile(const std::string& path, std::string_view old_content, std::string_view content);

// The file that writing `path` should replace: a symbolic link's file, so that a file put
// in place by rename goes where writing through the link would have put it and the link
// stays a link; `path` itself otherwise, or when the link leads nowhere. Any thread.
std::string WrittenThroughLink(const std::string& path);

// Creates a new, empty file for reading and writing that no other caller or process
// holds: named `before` + process id + "-" + a counter + `after`, created only where no
// file has the name yet (0666 less the umask, closed on exec), and on a taken name tried
// again with the next count, 100 times at most. Returns the open descriptor with its name in `path`, or
// -1 with errno telling why.
int CreateUniqueFile(const std::string& before, const std::string& after, std::string& path);

}  // namespace platform
