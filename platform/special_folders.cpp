/*
 * Resolves the user's home, configuration and runtime folders from the environment, the password
 * database and /tmp, and the program's own path from /proc/self/exe. Each result is an absolute
 * path with trailing slashes removed, or empty when it cannot be determined. RuntimeFolder creates
 * and checks a private fallback folder when the session gives none.
 */
#include "platform/special_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// An environment folder counts only when set and absolute, as the XDG rules say.
std::string AbsoluteFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || value[0] != '/') return {};
  // Trailing slashes are dropped but a lone "/" is kept: "/home/u//" becomes "/home/u".
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/prog" gives "/", and a path without any slash gives empty.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A private folder for this user's runtime files when the session gives none.
std::string PrivateRuntimeFallback() {
  std::string base = AbsoluteFromEnvironment("TMPDIR");
  if (base.empty()) base = "/tmp";
  const uid_t uid = ::getuid();
  const std::string folder = base + "/runtime-" + std::to_string(uid);
  // EEXIST is accepted so a folder left from an earlier run is reused; the checks below still
  // decide whether it may be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  // lstat does not follow a symlink, so a link planted under that name fails the directory test.
  // The folder must also be owned by this user.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) return {};
  // Group or other access bits are removed, and if that removal fails the folder is refused.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

}  // namespace

std::string HomeFolder() {
  std::string home = AbsoluteFromEnvironment("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
      !result->pw_dir || result->pw_dir[0] != '/')
    return {};
  home = result->pw_dir;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

std::string ApplicationDataFolder() {
  std::string config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (!config.empty()) return config;
  const std::string home = HomeFolder();
  // A home of "/" yields "/.config" rather than "//.config".
  return home.empty() ? std::string() : (home == "/" ? std::string() : home) + "/.config";
}

std::string RuntimeFolder() {
  std::string runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return runtime;
  return PrivateRuntimeFallback();
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A length equal to the buffer size may mean the path was cut, so it is refused.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string ProgramFolder() { return FolderOf(ExecutablePath()); }

std::string ExecutableBaseName() {
  const std::string path = ExecutablePath();
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  std::string name = path.substr(path.rfind('/') + 1);
  const auto dot = name.rfind('.');
  // dot > 0 keeps a name like ".hidden" whole; only the last extension goes, so "a.tar.gz" gives
  // "a.tar".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace platform
