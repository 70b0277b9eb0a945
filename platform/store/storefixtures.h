// Stores made to order for tests and benchmarks: the cheapest key cost, any documents.
#pragma once

#include "store/storefiles.h"

#include <vector>

namespace yz::fixtures {

struct FixtureDocument {
    QByteArray name;
    QByteArray word;
    QByteArray time;
    bool recycled = false;
};

// A fresh pair at paths with the account record and the documents in order (records 2 on).
StoreStatus makeFixtureStore(const StorePaths& paths, const QByteArray& accessPassword, const AccountSeed& account,
    const std::vector<FixtureDocument>& documents = {}, const KdfCost& cost = KdfCost::minimal());

// Appends one document to the open current store as a save does: a blank record and its
// three fields in one transaction.
bool appendDocument(PrivateStore& store, const FixtureDocument& doc);

} // namespace yz::fixtures
