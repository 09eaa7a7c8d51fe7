// Where the program finds the user's folders and its own. Linux stand-ins for the
// shell's special folders and the module file name.
#pragma once

#include <string>

namespace platform {

// Every function here returns a folder without a closing '/', or an empty string when
// the folder cannot be determined. They keep no state, read only the environment and
// /proc, and may be called from any thread (as long as nobody changes the environment).

// The user's home folder: $HOME when set and absolute, else the password database's entry.
std::string HomeFolder();

// The user's configuration folder, the counterpart of the application-data folder:
// $XDG_CONFIG_HOME when set and absolute, else HomeFolder() + "/.config".
std::string ApplicationDataFolder();

// The user's runtime folder for locks: $XDG_RUNTIME_DIR when set and absolute.
// Otherwise a private folder "runtime-<uid>" below $TMPDIR (or /tmp), created with mode
// 0700; a fallback folder that is not a real folder owned by this user with no access
// for others is refused (empty result), so no other user can hold or plant the lock.
std::string RuntimeFolder();

// The full path of the running executable (/proc/self/exe), empty when unreadable.
std::string ExecutablePath();

// The folder that holds the running executable.
std::string ProgramFolder();

// The executable's file name without folder and extension ("fenwolde").
std::string ExecutableBaseName();

}  // namespace platform
