// The stored form of the login password: an Argon2id text made by crypto_pwhash_str, or,
// for stores made by other means, the password itself.
#pragma once

#include <QByteArray>

#include <optional>

namespace yz {

// Whether a stored value is in the self-describing hashed form.
bool isHashedPasswordForm(const QByteArray& stored);

// The hashed form of a password (UTF-8 bytes), salted and with interactive limits.
// Empty on failure (out of memory).
std::optional<QByteArray> hashLoginPassword(const QByteArray& password);

// A typed password against a stored value: the hash is verified when the stored value is in
// the hashed form, otherwise the two are compared byte for byte.
bool loginPasswordMatches(const QByteArray& stored, const QByteArray& typed);

// Makes sure libsodium is initialised; safe to call from anywhere, any number of times.
bool ensureSodium();

} // namespace yz
