/*
 * Builds stores for tests: makeFixtureStore creates a pair with createStorePair, then opens it and
 * adds each given document through appendDocument, in list order, before closing it.
 */
#include "store/storefixtures.h"

namespace yz::fixtures {

bool appendDocument(PrivateStore& store, const FixtureDocument& doc)
{
    auto txn = store.beginTransaction();
    // Each document gets its own transaction: a new blank record, then its name, word and time
    // written into it.
    if (!txn.active() || !store.storeAddBlankRecord()
        || !store.storeWriteFields({{Field::fn, doc.name}, {Field::word, doc.word}, {Field::time, doc.time}}))
        return false;
    if (doc.recycled && !store.storeMarkDeleted())
        return false;
    return txn.commit();
}

StoreStatus makeFixtureStore(const StorePaths& paths, const QByteArray& accessPassword, const AccountSeed& account,
    const std::vector<FixtureDocument>& documents, const KdfCost& cost)
{
    StoreStatus st = createStorePair(paths, accessPassword, account, cost);
    // With no documents the new pair is returned as made, without being opened.
    if (st != StoreStatus::Ok || documents.empty())
        return st;
    PrivateStore store;
    st = store.storeOpenPair(paths, QStringLiteral("fixture"), accessPassword);
    if (st != StoreStatus::Ok)
        return st;
    for (const auto& doc : documents)
        if (!appendDocument(store, doc))
            return StoreStatus::IoError;
    return store.storeClose() ? StoreStatus::Ok : StoreStatus::IoError;
}

} // namespace yz::fixtures
