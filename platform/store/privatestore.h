// The notebook's private record store: two SQLite files (records and long values), every field
// value sealed with XChaCha20-Poly1305 under a key derived with Argon2id from the access
// password and a salt kept in the store.
//
// Position rules the windows rely on:
//  - storeFind tests from the current record on, the current record included;
//  - walking with storeSkip past the last record leaves no record current, and a find from
//    there finds nothing;
//  - a find that finds nothing also leaves no record current;
//  - record 1 (the account record) can never be marked, packed or given a name;
//  - writes, marks and reads with no current record fail and touch nothing.
#pragma once

#include "store/storetypes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace yz {

class StoreDatabase;

// Not thread-safe: a PrivateStore may be handed to another thread (the notebook opens it on a
// worker while the login window shows) but is never used by two threads at once.
class PrivateStore {
public:
    // Evaluated on each tested record; inside it that record is the current one, so
    // storeReadField reads it. Must not move the position or write.
    using Condition = std::function<bool(PrivateStore&)>;
    // A value computed at the moment of writing, inside the write's transaction. nullopt
    // makes the whole write fail.
    using ValueRoutine = std::function<std::optional<QByteArray>()>;
    struct FieldWrite {
        Field field;
        std::variant<QByteArray, ValueRoutine> value;
    };

    PrivateStore();
    ~PrivateStore();
    PrivateStore(const PrivateStore&) = delete;
    PrivateStore& operator=(const PrivateStore&) = delete;

    // Opens the store whose main file is given; its companion is found beside it (see
    // companionPathFor). The opened database becomes the current one and record 1 current.
    bool storeOpen(const QString& mainFile, const QString& alias, const QByteArray& accessPassword);
    // The same with both paths given and the reason of a failure returned.
    StoreStatus storeOpenPair(const StorePaths& paths, const QString& alias, const QByteArray& accessPassword);
    bool storeSelect(const QString& alias);
    // Closes the named database, or the current one. Refused while a composite transaction is
    // open; otherwise false only when the connection could not really be closed.
    bool storeClose(const QString& alias = {});
    bool isOpen() const; // whether a current database exists

    int storeRecordCount();
    void storeFirst();
    void storeSkip();
    bool storeFind(const Condition& condition);
    bool storeAddBlankRecord();

    // Empty on failure; storeTryReadField tells a failure (no current record, a damaged
    // record, a value that is missing, replaced or does not open under the key) from an empty
    // value. A value never written reads as empty with success.
    QByteArray storeReadField(Field field);
    QString storeReadText(Field field); // UTF-8 decoding of storeReadField
    std::optional<QByteArray> storeTryReadField(Field field);

    bool storeWriteField(Field field, const QByteArray& value);
    bool storeWriteField(Field field, const QString& text);
    bool storeWriteFields(const std::vector<FieldWrite>& writes);

    bool storeMarkDeleted();
    bool storeMarkDeleted(const Condition& condition);
    bool storeIsDeleted();
    bool storeUndelete(const Condition& condition);
    bool storePack();

    // 1-based number of the current record, 0 when none is current.
    int currentRecordNumber();
    // A stable identity of the current record (empty when none), kept beside a document's
    // name so that a save in place never writes into another record that took the name.
    QByteArray currentRecordId();

    // Several operations run as one transaction: everything since begin is undone unless
    // commit() succeeds. Operations inside keep their own success results; a failed one is
    // undone on its own. Never keep one open across a message box or dialog.
    class Transaction {
    public:
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        ~Transaction();
        bool active() const { return db_ != nullptr; }
        bool commit();
        void rollback();

    private:
        friend class PrivateStore;
        explicit Transaction(StoreDatabase* db);
        StoreDatabase* db_;
    };
    Transaction beginTransaction();
    bool inTransaction() const;

    // Full check of the current database: SQLite's integrity check on both files, the pair
    // marks, the manifest, every record tag, record 1, every sealed value and every long
    // value's owner.
    StoreStatus integrityCheck(QString* detail = nullptr);
    // The check of the open at start, on top of what every open checks (the manifest, every
    // record tag, every long value named by its record): SQLite's quick check on both files
    // and every short value opened.
    StoreStatus openCheck(QString* detail = nullptr);

    StoreStatus lastStatus() const { return lastStatus_; }
    QString lastError() const { return lastError_; }

    // The companion of a main file: "x.dll" -> "x.edt", anything else -> path + ".edt".
    static QString companionPathFor(const QString& mainFile);

private:
    friend class StoreDatabase;
    StoreDatabase* current() const;
    void setError(StoreStatus s, const QString& text);
    StoreStatus check(StoreStatus (StoreDatabase::*how)(QString*), QString* detail);

    std::map<QString, std::unique_ptr<StoreDatabase>> databases_;
    QString currentAlias_;
    StoreStatus lastStatus_ = StoreStatus::Ok;
    QString lastError_;
};

} // namespace yz
