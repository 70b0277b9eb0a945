// The store's keys: one master key derived from the access password (Argon2id with the store's
// salt and cost) and the subkeys drawn from it, one per use, so that no key serves two purposes.
// Internal to the store library.
#pragma once

#include "store/storeformat.h"

#include <QByteArray>

#include <optional>

namespace yz {

// Seals and opens field values. The additional data binds a value to its record and field,
// so values cannot be moved between records or fields unnoticed.
class StoreKeys {
public:
    StoreKeys();
    ~StoreKeys();
    StoreKeys(const StoreKeys&) = delete;
    StoreKeys& operator=(const StoreKeys&) = delete;

    bool derive(const QByteArray& password, const QByteArray& salt, const KdfCost& cost);
    QByteArray seal(const QByteArray& plain, const QByteArray& ad) const;
    std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& ad) const;
    std::optional<QByteArray> open(
        const unsigned char* sealed, size_t size, const unsigned char* ad, size_t adSize) const;
    // Keyed tag of a non-empty name: lets the database enforce unique names without holding
    // the names in clear.
    QByteArray nameTag(const QByteArray& name) const;
    // Keyed tag of a record's whole state (see RecordBytes), kTagBytes long.
    void recordTag(const RecordBytes& record, unsigned char* out) const;
    static bool sameTag(const unsigned char* a, const unsigned char* b);
    // The key check value kept in the header: it opens only with the key of the password the
    // pair was made with. Its additional data names the pair and the format version.
    QByteArray sealKeyCheck(const QByteArray& pair, int version) const;
    bool opensKeyCheck(const QByteArray& sealed, const QByteArray& pair, int version) const;

private:
    unsigned char* valueKey_; // guarded memory
    unsigned char* nameKey_;
    unsigned char* tagKey_;
};

} // namespace yz
