/*
 * Encrypts a secret with a per-user random key using libsodium's secretbox and returns it as
 * base64, and reverses that. The key is a file in a folder under the application data folder, read
 * by LoadKey and created on the first protect by CreateKey. ProtectForUser yields base64 of the
 * random nonce followed by the MAC and ciphertext. UnprotectForUser decodes that, requires at
 * least a nonce and a MAC, loads the key without ever creating it, and returns an empty string on
 * any failure.
 */
#include "platform/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "platform/special_folders.h"

namespace platform {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

bool SodiumReady() {
  // The static is initialised once, and thread-safely; sodium_init returns 0 on first success, 1
  // when already initialised and -1 on failure, hence the >= 0 test.
  static const bool ready = ::sodium_init() >= 0;
  return ready;
}

std::string KeyFolder() {
  const std::string config = ApplicationDataFolder();
  return config.empty() ? std::string() : config + "/Quilmar/Fenwolde";
}

// Reads the key; false when the file is missing or is not a key of the right size.
bool LoadKey(const std::string& path, Key& key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  // Only a regular file of exactly the key's size counts, and O_NOFOLLOW refuses a symbolic link
  // as the last path component.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(key.size());
  ok = ok && ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  return ok;
}

void MakeFolders(const std::string& folder) {
  // The search starts at index 1 so a leading '/' does not yield an empty prefix; "/a/b" makes
  // "/a" and then "/a/b", and mkdir errors such as an existing folder are ignored.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

// Makes a fresh random key. It is written whole to a private temporary file and then
// linked into place, so a concurrent first use in another process never sees half a
// key: whoever links first wins, and the other reads the winner's key.
bool CreateKey(const std::string& path, Key& key) {
  const auto slash = path.rfind('/');
  MakeFolders(path.substr(0, slash));
  ::randombytes_buf(key.data(), key.size());
  // The process id keeps concurrent writers' temporaries apart; the unlink clears a stale one so
  // that O_EXCL can succeed.
  std::string temporary = path + ".new" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 &&
            ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  const bool linked = ok && ::link(temporary.c_str(), path.c_str()) == 0;
  // errno is read straight after link, whose EEXIST means another process placed its key first.
  const bool lost_race = ok && !linked && errno == EEXIST;
  ::unlink(temporary.c_str());
  ::sodium_memzero(key.data(), key.size());
  if (!linked && !lost_race) return false;
  // The in-memory key was wiped, so both the winner and the loser return whatever the file now
  // holds.
  return LoadKey(path, key);
}

}  // namespace

std::string DataProtectionKeyPath() {
  const std::string folder = KeyFolder();
  return folder.empty() ? std::string() : folder + "/data-protection.key";
}

std::optional<std::string> ProtectForUser(std::string_view secret) {
  const std::string path = DataProtectionKeyPath();
  if (!SodiumReady() || path.empty()) return std::nullopt;
  Key key{};
  if (!LoadKey(path, key) && !CreateKey(path, key)) return std::nullopt;

  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size());
  unsigned char* nonce = sealed.data();
  ::randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  ::crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nonce,
                          key.data());
  ::sodium_memzero(key.data(), key.size());

  // The encoded length includes a terminating NUL, which is trimmed below.
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), kBase64), '\0');
  ::sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), kBase64);
  text.resize(text.size() - 1);  // the encoder's closing NUL
  return text;
}

std::string UnprotectForUser(std::string_view protected_text) {
  if (!SodiumReady() || protected_text.empty()) return {};
  // Decoded base64 is never longer than its text, so this buffer always suffices.
  std::vector<unsigned char> sealed(protected_text.size());
  size_t sealed_size = 0;
  if (::sodium_base642bin(sealed.data(), sealed.size(), protected_text.data(), protected_text.size(), nullptr,
                          &sealed_size, nullptr, kBase64) != 0 ||
      sealed_size < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return {};

  Key key{};
  const std::string path = DataProtectionKeyPath();
  if (path.empty() || !LoadKey(path, key)) return {};
  const unsigned char* nonce = sealed.data();
  const size_t cipher_size = sealed_size - crypto_secretbox_NONCEBYTES;
  // cipher_size includes the MAC, so the plaintext is that many bytes shorter.
  std::string secret(cipher_size - crypto_secretbox_MACBYTES, '\0');
  const bool opened =
      ::crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(secret.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipher_size, nonce, key.data()) == 0;
  ::sodium_memzero(key.data(), key.size());
  if (!opened) return {};
  return secret;
}

}  // namespace platform
