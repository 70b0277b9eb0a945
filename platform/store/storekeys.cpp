// StoreKeys: the master key from the access password and the subkeys drawn from it.
#include "store/storekeys.h"

#include "store/passwordform.h"

#include <algorithm>
#include <cstring>

namespace yz {

using namespace storeformat;

namespace {
// Subkeys are drawn from the master key under this context, by number: 1 seals values, 2 tags
// names, 3 tags records.
constexpr const char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "yzstore1";

// The bytes a record tag covers, in one fixed layout: every part with its storage class and
// length, so that no two different records give the same bytes.
class TagInput {
public:
    // Appends one byte at position n_; callers must keep the whole input within the 512-byte
    // buffer.
    void byte(unsigned v) { buf_[n_++] = static_cast<unsigned char>(v); }
    // Writes v as eight bytes, least significant first, so 258 gives 02 01 00 00 00 00 00 00.
    void int64(int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<unsigned>(static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
    }
    // At most keep bytes of the span: a sealed value is identified by its random nonce, the
    // rest of it is covered by its own seal.
    void span(const ByteSpan& s, size_t keep)
    {
        // The storage class comes first, so NULL, an empty blob and an empty text all give
        // different bytes: a NULL stops after this byte, while an empty blob adds an eight-byte
        // length of 0.
        byte(static_cast<unsigned>(s.type));
        if (s.type == SQLITE_NULL)
            return;
        // The full length is written even when fewer bytes are kept, so a value cut to its nonce
        // still commits to its size.
        int64(static_cast<int64_t>(s.size));
        // A 40-byte sealed value with keep set to kNonceBytes adds 1 + 8 + kNonceBytes bytes here.
        const size_t n = std::min(s.size, keep);
        // The copy is skipped when nothing is kept, because an empty column can give a null data
        // pointer.
        if (n)
            std::memcpy(buf_ + n_, s.data, n);
        n_ += n;
    }
    const unsigned char* data() const { return buf_; }
    size_t size() const { return n_; }

private:
    unsigned char buf_[512];
    size_t n_ = 0;
};

// The fixed plaintext of the key check; opensKeyCheck compares what it opens against it.
const QByteArray kKeyCheckPlain("yz-store key check v1");

// Version 2 and later use the yz2 prefix and older versions yz1, so a check sealed for one version
// does not open under the other; the pair that follows binds the check to that pair.
QByteArray checkAd(const QByteArray& pair, int version)
{
    return (version >= 2 ? QByteArray("yz2:check:") : QByteArray("yz1:check:")) + pair;
}

} // namespace

StoreKeys::StoreKeys() : valueKey_(nullptr), nameKey_(nullptr), tagKey_(nullptr)
{
    ensureSodium();
    // sodium_malloc needs the library initialised first.
    valueKey_ = static_cast<unsigned char*>(sodium_malloc(crypto_aead_xchacha20poly1305_ietf_KEYBYTES));
    nameKey_ = static_cast<unsigned char*>(sodium_malloc(crypto_generichash_KEYBYTES));
    tagKey_ = static_cast<unsigned char*>(sodium_malloc(crypto_shorthash_siphashx24_KEYBYTES));
    // Each key is zeroed once allocated, so it holds zeros until derive fills it.
    if (valueKey_)
        sodium_memzero(valueKey_, crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    if (nameKey_)
        sodium_memzero(nameKey_, crypto_generichash_KEYBYTES);
    if (tagKey_)
        sodium_memzero(tagKey_, crypto_shorthash_siphashx24_KEYBYTES);
}

StoreKeys::~StoreKeys()
{
    sodium_free(valueKey_);
    sodium_free(nameKey_);
    sodium_free(tagKey_);
}

// Stretches the password with Argon2id into a master key in guarded memory, then draws the three
// subkeys from it with ids 1, 2 and 3, and frees the master key on either outcome. Returns false
// at once if a key was not allocated or the salt is not crypto_pwhash_SALTBYTES long.
bool StoreKeys::derive(const QByteArray& password, const QByteArray& salt, const KdfCost& cost)
{
    if (!ensureSodium() || !valueKey_ || !nameKey_ || !tagKey_ || salt.size() != crypto_pwhash_SALTBYTES)
        return false;
    unsigned char* master = static_cast<unsigned char*>(sodium_malloc(crypto_kdf_KEYBYTES));
    if (!master)
        return false;
    bool ok =
        crypto_pwhash(master, crypto_kdf_KEYBYTES, password.constData(),
            static_cast<unsigned long long>(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
            cost.opslimit, cost.memlimit, crypto_pwhash_ALG_ARGON2ID13)
        == 0;
    // Each step runs only if every earlier step succeeded; if a later one fails, false is returned
    // while earlier subkeys already hold new values.
    ok = ok
        && crypto_kdf_derive_from_key(valueKey_, crypto_aead_xchacha20poly1305_ietf_KEYBYTES, 1, kKdfContext, master)
            == 0;
    ok = ok && crypto_kdf_derive_from_key(nameKey_, crypto_generichash_KEYBYTES, 2, kKdfContext, master) == 0;
    ok = ok && crypto_kdf_derive_from_key(tagKey_, crypto_shorthash_siphashx24_KEYBYTES, 3, kKdfContext, master) == 0;
    sodium_free(master);
    return ok;
}

// The output is nonce, then ciphertext, then tag: a 10-byte value gives kNonceBytes + 10 +
// crypto_aead_xchacha20poly1305_ietf_ABYTES bytes. Because every call draws a new random nonce,
// sealing the same value twice gives different bytes.
QByteArray StoreKeys::seal(const QByteArray& plain, const QByteArray& ad) const
{
    constexpr size_t nb = kNonceBytes;
    QByteArray out(
        static_cast<qsizetype>(nb + static_cast<size_t>(plain.size()) + crypto_aead_xchacha20poly1305_ietf_ABYTES),
        Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(o, nb);
    unsigned long long clen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(o + nb, &clen, reinterpret_cast<const unsigned char*>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), reinterpret_cast<const unsigned char*>(ad.constData()),
        static_cast<unsigned long long>(ad.size()), nullptr, o, valueKey_);
    return out;
}

// Input that is null or shorter than kSealOverhead is rejected before decrypting. The nonce is
// taken from the first kNonceBytes and everything after it is checked against ad. The result is
// nullopt whenever the key, the bytes or the additional data differ from the ones used to seal.
std::optional<QByteArray> StoreKeys::open(
    const unsigned char* sealed, size_t size, const unsigned char* ad, size_t adSize) const
{
    if (!sealed || size < kSealOverhead)
        return std::nullopt;
    QByteArray out(static_cast<qsizetype>(size - kSealOverhead), Qt::Uninitialized);
    unsigned long long mlen = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(out.data()), &mlen, nullptr,
            sealed + kNonceBytes, static_cast<unsigned long long>(size - kNonceBytes), ad,
            static_cast<unsigned long long>(adSize), sealed, valueKey_)
        != 0)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> StoreKeys::open(const QByteArray& sealed, const QByteArray& ad) const
{
    return open(reinterpret_cast<const unsigned char*>(sealed.constData()), static_cast<size_t>(sealed.size()),
        reinterpret_cast<const unsigned char*>(ad.constData()), static_cast<size_t>(ad.size()));
}

// Keyed BLAKE2b of the name: equal names give equal tags under one key, and no tag can be computed
// without nameKey_.
QByteArray StoreKeys::nameTag(const QByteArray& name) const
{
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), crypto_generichash_BYTES,
        reinterpret_cast<const unsigned char*>(name.constData()), static_cast<unsigned long long>(name.size()),
        nameKey_, crypto_generichash_KEYBYTES);
    return out;
}

// Hashes, in this order, the prefix yz2r, seq, the account flag, the storage class and value of
// deleted, up to 32 bytes of uid, each sealed field cut to its nonce, fn_tag and the word nonce.
// The hash is keyed SipHash with a 16-byte result.
void StoreKeys::recordTag(const RecordBytes& r, unsigned char* out) const
{
    TagInput in;
    for (char c : {'y', 'z', '2', 'r'})
        in.byte(static_cast<unsigned char>(c));
    in.int64(r.seq);
    in.byte(r.account ? 1 : 0);
    in.byte(static_cast<unsigned>(r.deletedType));
    in.int64(r.deleted);
    // Bytes of uid beyond the first 32 count only through its length.
    in.span(r.uid, 32);
    for (const ByteSpan& v : r.sealed)
        in.span(v, kNonceBytes);
    in.span(r.fnTag, 32);
    in.span(r.wordNonce, kNonceBytes);
    crypto_shorthash_siphashx24(out, in.data(), in.size(), tagKey_);
}

// Compares 16 bytes in constant time, so the time taken does not show where two tags differ.
bool StoreKeys::sameTag(const unsigned char* a, const unsigned char* b)
{
    return crypto_verify_16(a, b) == 0;
}

QByteArray StoreKeys::sealKeyCheck(const QByteArray& pair, int version) const
{
    return seal(kKeyCheckPlain, checkAd(pair, version));
}

// True only if the value opens under this key with this pair's and version's additional data and
// holds exactly kKeyCheckPlain; a wrong password already fails in open.
bool StoreKeys::opensKeyCheck(const QByteArray& sealed, const QByteArray& pair, int version) const
{
    const auto opened = open(sealed, checkAd(pair, version));
    return opened && *opened == kKeyCheckPlain;
}

} // namespace yz
