/*
 * Keeps several open store databases by alias and forwards each store operation to the current
 * one. When no database is current, an operation returns false, 0 or empty and touches nothing.
 * Failures the store itself reports go to lastStatus_ and lastError_. A Transaction holds a raw
 * pointer to the database whose beginWrite succeeded and ends that write once, by commit, rollback
 * or destruction. storeClose refuses to close a database while a write is open, so that pointer
 * never outlives its database.
 */
#include "store/privatestore.h"

#include "store/storedatabase.h"

namespace yz {

PrivateStore::PrivateStore() = default;

PrivateStore::~PrivateStore()
{
    // Each connection is closed, and the result is not checked.
    for (auto& [alias, db] : databases_)
        db->close();
}

void PrivateStore::setError(StoreStatus s, const QString& text)
{
    lastStatus_ = s;
    lastError_ = text;
}

StoreDatabase* PrivateStore::current() const
{
    auto it = databases_.find(currentAlias_);
    return it == databases_.end() ? nullptr : it->second.get();
}

QString PrivateStore::companionPathFor(const QString& mainFile)
{
    // The suffix test is case-sensitive, so "X.DLL" gets "X.DLL.edt".
    if (mainFile.endsWith(QStringLiteral(".dll")))
        return mainFile.left(mainFile.size() - 4) + QStringLiteral(".edt");
    return mainFile + QStringLiteral(".edt");
}

bool PrivateStore::storeOpen(const QString& mainFile, const QString& alias, const QByteArray& accessPassword)
{
    return storeOpenPair({mainFile, companionPathFor(mainFile)}, alias, accessPassword) == StoreStatus::Ok;
}

StoreStatus PrivateStore::storeOpenPair(const StorePaths& paths, const QString& alias, const QByteArray& accessPassword)
{
    // Reopening an alias first closes the old database. When that close is refused for any reason,
    // the status reported here is IoError and the old database stays open.
    if (databases_.count(alias) && !storeClose(alias)) {
        setError(StoreStatus::IoError, QStringLiteral("the open store under this alias cannot be closed"));
        return StoreStatus::IoError;
    }
    auto db = std::make_unique<StoreDatabase>(this);
    const StoreStatus st = db->open(paths, accessPassword, StoreDatabase::Mode::ReadWrite);
    // At this point an alias that was open before is already closed. If it was the current one,
    // currentAlias_ now names nothing until an open succeeds or storeSelect runs.
    if (st != StoreStatus::Ok)
        return st;
    databases_[alias] = std::move(db);
    currentAlias_ = alias;
    setError(StoreStatus::Ok, {});
    return StoreStatus::Ok;
}

bool PrivateStore::storeSelect(const QString& alias)
{
    if (!databases_.count(alias))
        return false;
    currentAlias_ = alias;
    return true;
}

bool PrivateStore::storeClose(const QString& alias)
{
    // An empty alias means the current one. Closing the current one leaves currentAlias_ dangling,
    // so isOpen() is false afterwards.
    const QString name = alias.isEmpty() ? currentAlias_ : alias;
    auto it = databases_.find(name);
    if (it == databases_.end())
        return true; // nothing open: nothing to do
    // Refused so that a Transaction's pointer never refers to a freed database.
    if (it->second->writeDepth() > 0) {
        // A live Transaction object still points at this connection.
        setError(StoreStatus::InvalidArgument, QStringLiteral("a transaction is still open"));
        return false;
    }
    if (!it->second->close()) {
        setError(StoreStatus::IoError, QStringLiteral("the store connection could not be closed"));
        return false;
    }
    databases_.erase(it);
    return true;
}

bool PrivateStore::isOpen() const
{
    return current() != nullptr;
}

int PrivateStore::storeRecordCount()
{
    auto* db = current();
    return db ? db->recordCount() : 0;
}

void PrivateStore::storeFirst()
{
    if (auto* db = current())
        db->first();
}

void PrivateStore::storeSkip()
{
    if (auto* db = current())
        db->skip();
}

bool PrivateStore::storeFind(const Condition& condition)
{
    auto* db = current();
    return db && db->find(condition);
}

bool PrivateStore::storeAddBlankRecord()
{
    auto* db = current();
    return db && db->addBlank();
}

std::optional<QByteArray> PrivateStore::storeTryReadField(Field field)
{
    auto* db = current();
    if (!db) {
        setError(StoreStatus::InvalidArgument, QStringLiteral("no store open"));
        return std::nullopt;
    }
    return db->read(field);
}

QByteArray PrivateStore::storeReadField(Field field)
{
    // value_or turns every failure into an empty value, so callers that must tell the two apart
    // use storeTryReadField.
    return storeTryReadField(field).value_or(QByteArray());
}

QString PrivateStore::storeReadText(Field field)
{
    return QString::fromUtf8(storeReadField(field));
}

bool PrivateStore::storeWriteField(Field field, const QByteArray& value)
{
    return storeWriteFields({{field, value}});
}

bool PrivateStore::storeWriteField(Field field, const QString& text)
{
    return storeWriteField(field, text.toUtf8());
}

bool PrivateStore::storeWriteFields(const std::vector<FieldWrite>& writes)
{
    auto* db = current();
    if (!db)
        return false;
    // Each FieldWrite is copied into the pair form that StoreDatabase::write takes; a ValueRoutine
    // fits the function alternative unchanged.
    std::vector<std::pair<Field, std::variant<QByteArray, std::function<std::optional<QByteArray>()>>>> w;
    w.reserve(writes.size());
    for (const auto& fw : writes)
        w.emplace_back(fw.field, fw.value);
    return db->write(w);
}

bool PrivateStore::storeMarkDeleted()
{
    auto* db = current();
    return db && db->markCurrent();
}

bool PrivateStore::storeMarkDeleted(const Condition& condition)
{
    auto* db = current();
    return db && db->setMarkWhere(condition, true);
}

bool PrivateStore::storeIsDeleted()
{
    auto* db = current();
    // A failed lookup reads as not deleted.
    return db && db->isDeleted().value_or(false);
}

bool PrivateStore::storeUndelete(const Condition& condition)
{
    auto* db = current();
    return db && db->setMarkWhere(condition, false);
}

bool PrivateStore::storePack()
{
    auto* db = current();
    return db && db->pack();
}

int PrivateStore::currentRecordNumber()
{
    auto* db = current();
    return db ? db->currentNumber() : 0;
}

QByteArray PrivateStore::currentRecordId()
{
    auto* db = current();
    return db ? db->currentUid() : QByteArray();
}

PrivateStore::Transaction::Transaction(StoreDatabase* db) : db_(db)
{ }

PrivateStore::Transaction::Transaction(Transaction&& other) noexcept : db_(other.db_)
{
    // The moved-from object becomes inactive, so only one of the two ends the write.
    other.db_ = nullptr;
}

PrivateStore::Transaction::~Transaction()
{
    rollback();
}

bool PrivateStore::Transaction::commit()
{
    if (!db_)
        return false;
    // db_ is cleared before ending the write, so the destructor's rollback does nothing
    // afterwards, even when the commit fails.
    StoreDatabase* db = db_;
    db_ = nullptr;
    return db->endWrite(true);
}

void PrivateStore::Transaction::rollback()
{
    if (!db_)
        return;
    StoreDatabase* db = db_;
    db_ = nullptr;
    db->endWrite(false);
}

PrivateStore::Transaction PrivateStore::beginTransaction()
{
    auto* db = current();
    // With no current database or a refused beginWrite, the Transaction is inactive: commit
    // returns false and rollback does nothing.
    return Transaction(db && db->beginWrite() ? db : nullptr);
}

bool PrivateStore::inTransaction() const
{
    auto* db = current();
    return db && db->writeDepth() > 0;
}

// Shared by both checks. The error is set only on failure, so a passing check leaves an earlier
// lastStatus_ as it was. With no database, InvalidArgument is returned without setting the error.
StoreStatus PrivateStore::check(StoreStatus (StoreDatabase::*how)(QString*), QString* detail)
{
    auto* db = current();
    if (!db)
        return StoreStatus::InvalidArgument;
    const StoreStatus st = (db->*how)(detail);
    if (st != StoreStatus::Ok)
        setError(st, detail ? *detail : QStringLiteral("the store failed its check"));
    return st;
}

StoreStatus PrivateStore::integrityCheck(QString* detail)
{
    return check(&StoreDatabase::integrity, detail);
}

StoreStatus PrivateStore::openCheck(QString* detail)
{
    return check(&StoreDatabase::openCheck, detail);
}

} // namespace yz
