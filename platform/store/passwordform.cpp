#include "store/passwordform.h"

#include <sodium.h>

#include <cstring>

namespace yz {

bool ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool isHashedPasswordForm(const QByteArray& stored)
{
    return stored.startsWith("$argon2id$") || stored.startsWith("$argon2i$");
}

std::optional<QByteArray> hashLoginPassword(const QByteArray& password)
{
    if (!ensureSodium())
        return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), static_cast<unsigned long long>(password.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return std::nullopt;
    return QByteArray(out);
}

bool loginPasswordMatches(const QByteArray& stored, const QByteArray& typed)
{
    if (!ensureSodium())
        return false;
    // The verifier reads a fixed-size, NUL-terminated array; anything that cannot fit is not a
    // hash this program wrote and is taken as a plain password.
    if (isHashedPasswordForm(stored) && stored.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES)
        && !stored.contains('\0')) {
        char buf[crypto_pwhash_STRBYTES] = {};
        std::memcpy(buf, stored.constData(), static_cast<size_t>(stored.size()));
        return crypto_pwhash_str_verify(buf, typed.constData(), static_cast<unsigned long long>(typed.size())) == 0;
    }
    // Nothing this program writes is empty (the installer and the account change both write
    // a hash), so an empty stored password is damage and lets nobody in.
    if (stored.isEmpty() || stored.size() != typed.size())
        return false;
    return sodium_memcmp(stored.constData(), typed.constData(), static_cast<size_t>(stored.size())) == 0;
}

} // namespace yz
