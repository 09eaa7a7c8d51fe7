// Per-user protection of small secrets (the remembered document password), the
// counterpart of the Windows data-protection functions.
//
// A secret is sealed with libsodium's secretbox under a random key of the current user,
// kept in the file "data-protection.key" (mode 0600) in
// ApplicationDataFolder()/Quilmar/Fenwolde. The sealed form is printable text (base64 of
// nonce and ciphertext), fit for a private-profile value. Any thread may call these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Full path of the current user's key file (it may not exist yet).
std::string DataProtectionKeyPath();

// Seals `secret` under the user's key, creating the key file (and its folders) at the
// first use. Empty optional when no key can be read or made.
std::optional<std::string> ProtectForUser(std::string_view secret);

// Opens a value made by ProtectForUser. A value that is not such a value, was sealed
// under another key, or was altered reads as an empty string; so does any value when the
// user has no key yet (none is created here).
std::string UnprotectForUser(std::string_view protected_text);

}  // namespace platform
