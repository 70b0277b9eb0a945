// Figures for the store: the sealed store against plain unsealed SQLite doing the same work
// (same two files, same journal and sync settings), and the backup against a plain copy of the
// same bytes. The Argon2id key derivation is paid once per open (BM_OpenSealed) and kept out of
// every other figure. Peak memory (ru_maxrss) is a process-wide high-water mark: run one
// benchmark per process (--benchmark_filter) to read it per task.
#include "store/privatestore.h"
#include "store/storefiles.h"
#include "store/storefixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>

#include <sodium.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace yz;

namespace {

// qEnvironmentVariableIntValue gives 0 when YZ_BENCH_DOCS is unset or not a number, so only a
// positive value replaces the 10,000 default. Every store, walk, find target and per-document
// figure uses this count.
const int kDocs = qEnvironmentVariableIntValue("YZ_BENCH_DOCS") > 0 ? qEnvironmentVariableIntValue("YZ_BENCH_DOCS")
                                                                    : 10000;
constexpr int kDocBytes = 10 * 1024;
const QByteArray kPassword("13579246801");

// Gives a fixed byte pattern for each i, so the same document has the same bytes in every store
// and every run. Each step multiplies and adds into x and keeps only its top 8 bits, since the low
// bits of this recurrence repeat in short cycles.
QByteArray docBytes(int i, int size = kDocBytes)
{
    QByteArray b(size, Qt::Uninitialized);
    uint32_t x = 2166136261u ^ static_cast<uint32_t>(i);
    for (int k = 0; k < size; ++k) {
        x = x * 1103515245u + 12345u;
        b[k] = static_cast<char>(x >> 24);
    }
    return b;
}

// Each name is distinct, so a find for nameOf(kDocs - 1) matches only the last document.
QByteArray nameOf(int i)
{
    return "document_" + QByteArray::number(i);
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB. The value is the highest use
// seen by the process so far, not by this benchmark alone.
void peakMemory(benchmark::State& state)
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// The static QTemporaryDir is made on the first call, and every store and copy below lives under
// it.
QString benchRoot()
{
    // Removed at exit; put it on the disk to be measured with YZ_BENCH_DIR.
    static QTemporaryDir dir(
        QDir(qEnvironmentVariable("YZ_BENCH_DIR", QDir::currentPath())).filePath("yz-store-bench-XXXXXX"));
    return dir.path();
}

// ---- plain SQLite, the same files and settings, nothing sealed ----------------------------

struct Plain {
    // a and b are prepared on the first append and reused by later ones; the destructor finalizes
    // them before closing the connection.
    sqlite3* db = nullptr;
    sqlite3_stmt *a = nullptr, *b = nullptr;
    // Opens plain.dll as main and attaches plain.edt as edt, the same two-file layout as the
    // sealed store. Both files get DELETE journaling and FULL sync on every open, including when
    // create is false.
    explicit Plain(const QString& dir, bool create)
    {
        const QByteArray main = QFile::encodeName(dir + "/plain.dll");
        sqlite3_open_v2(main.constData(), &db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(dir + "/plain.edt") + "' AS edt";
        exec(attach.constData());
        exec("PRAGMA main.journal_mode=DELETE; PRAGMA edt.journal_mode=DELETE;"
             "PRAGMA main.synchronous=FULL; PRAGMA edt.synchronous=FULL;");
        // The schema matches the sealed store's columns. The one seed row, with no fn, takes seq
        // 1, so document i lands at seq i + 2.
        if (create)
            exec("CREATE TABLE main.records(seq INTEGER PRIMARY KEY, uid BLOB NOT NULL UNIQUE,"
                 " deleted INTEGER NOT NULL DEFAULT 0, user BLOB, password BLOB, bz BLOB, fn BLOB, time BLOB);"
                 "CREATE UNIQUE INDEX main.records_fn ON records(fn) WHERE fn IS NOT NULL AND fn<>'';"
                 "CREATE TABLE edt.words(uid BLOB PRIMARY KEY, data BLOB NOT NULL);"
                 "INSERT INTO records(uid, user, password, bz) VALUES(randomblob(16), 'yzmm', 'yzmm', 'V');");
    }
    ~Plain()
    {
        sqlite3_finalize(a);
        sqlite3_finalize(b);
        sqlite3_close(db);
    }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Appends one document as its own IMMEDIATE transaction: a records row and an edt.words row
    // sharing a new 16-byte uid. The blobs are bound with SQLITE_STATIC, which works because name,
    // word, time and uid all outlive the step. Each statement is reset after its step so it can be
    // bound again on the next call.
    void append(const QByteArray& name, const QByteArray& word, const QByteArray& time)
    {
        exec("BEGIN IMMEDIATE");
        if (!a)
            sqlite3_prepare_v2(db, "INSERT INTO records(uid, fn, time) VALUES(?1, ?2, ?3)", -1, &a, nullptr);
        if (!b)
            sqlite3_prepare_v2(db, "INSERT INTO edt.words(uid, data) VALUES(?1, ?2)", -1, &b, nullptr);
        QByteArray uid(16, Qt::Uninitialized);
        for (char& c : uid)
            c = static_cast<char>(rand());
        sqlite3_bind_blob(a, 1, uid.constData(), 16, SQLITE_STATIC);
        sqlite3_bind_blob(a, 2, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_blob(a, 3, time.constData(), static_cast<int>(time.size()), SQLITE_STATIC);
        sqlite3_step(a);
        sqlite3_reset(a);
        sqlite3_bind_blob(b, 1, uid.constData(), 16, SQLITE_STATIC);
        sqlite3_bind_blob(b, 2, word.constData(), static_cast<int>(word.size()), SQLITE_STATIC);
        sqlite3_step(b);
        sqlite3_reset(b);
        exec("COMMIT");
    }
};

// ---- the shared 10,000-document stores (built once, in one transaction each) --------------

QString sealedDir()
{
    // The lambda runs once per process, on the first call. It builds the sealed store with the
    // fixture and the interactive KDF cost, then appends all kDocs documents.
    static const QString dir = [] {
        const QString d = benchRoot() + "/sealed";
        QDir().mkpath(d);
        fixtures::makeFixtureStore(
            {d + "/msdb32.dll", d + "/msdb32.edt"}, kPassword, {"yzmm", "yzmm", "V"}, {}, KdfCost::interactive());
        PrivateStore s;
        s.storeOpen(d + "/msdb32.dll", "data", kPassword);
        // One transaction for the whole build, so the build pays one commit instead of kDocs.
        auto t = s.beginTransaction();
        for (int i = 0; i < kDocs; ++i)
            fixtures::appendDocument(s, {nameOf(i), docBytes(i), "2026-12-14 10:00:00"});
        t.commit();
        return d;
    }();
    return dir;
}

QString plainDir()
{
    // Built once per process. The Plain object is destroyed when the lambda returns, which closes
    // the file before any benchmark opens it.
    static const QString dir = [] {
        const QString d = benchRoot() + "/plain";
        QDir().mkpath(d);
        Plain p(d, true);
        p.exec("PRAGMA main.synchronous=OFF; PRAGMA edt.synchronous=OFF;");
        for (int i = 0; i < kDocs; ++i)
            p.append(nameOf(i), docBytes(i), "2026-12-14 10:00:00");
        return d;
    }();
    return dir;
}

// ---- the floor: plain SQLite holding values sealed as the store seals them ---------------
// A list fill cannot cost less than one scan plus one authenticated decryption per value read;
// this store has exactly that and nothing else (no record tags, no cache, no API).

struct Floor {
    // db stays null if sodium_init fails, because the constructor returns before opening the file.
    sqlite3* db = nullptr;
    unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    Floor(const QString& dir, bool create)
    {
        if (sodium_init() < 0)
            return;
        // The key is the same fixed fill on every construction, so a Floor opened later with
        // create false can open the values sealed during the build.
        std::memset(key, 7, sizeof key);
        sqlite3_open_v2(QFile::encodeName(dir + "/floor.db").constData(), &db,
            SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
        // A negative cache_size is in KiB, so this gives a 16 MiB page cache, for reopened
        // connections too.
        sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
        if (!create)
            return;
        // The floor keeps only records with sealed fn and time: no words table and no second file.
        // The build runs in one transaction with sync off.
        sqlite3_exec(db,
            "PRAGMA synchronous=OFF; BEGIN; CREATE TABLE records(seq INTEGER PRIMARY KEY, uid BLOB, "
            "deleted INTEGER NOT NULL DEFAULT 0, fn BLOB, time BLOB)",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO records(uid, fn, time) VALUES(?1, ?2, ?3)", -1, &s, nullptr);
        for (int i = 0; i < kDocs; ++i) {
            QByteArray uid(16, Qt::Uninitialized);
            randombytes_buf(uid.data(), 16);
            // Each value is sealed with associated data naming its uid and field. A value moved to
            // another record or column would then fail to open.
            const QByteArray fn = seal(nameOf(i), ad(uid, "fn")), time = seal("2026-12-14 10:00:00", ad(uid, "time"));
            sqlite3_bind_blob(s, 1, uid.constData(), 16, SQLITE_TRANSIENT);
            sqlite3_bind_blob(s, 2, fn.constData(), static_cast<int>(fn.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(s, 3, time.constData(), static_cast<int>(time.size()), SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Floor() { sqlite3_close(db); }
    static QByteArray ad(const QByteArray& uid, const char* field) { return "yz1:" + uid + ':' + field; }
    // Output layout is a 24-byte random nonce, then the ciphertext, then the 16-byte tag. For
    // example, a 19-byte time value comes out as 24 + 19 + 16 = 59 bytes.
    QByteArray seal(const QByteArray& plain, const QByteArray& a) const
    {
        QByteArray out(24 + plain.size() + 16, Qt::Uninitialized);
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        randombytes_buf(o, 24);
        unsigned long long n = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(o + 24, &n,
            reinterpret_cast<const unsigned char*>(plain.constData()), static_cast<unsigned long long>(plain.size()),
            reinterpret_cast<const unsigned char*>(a.constData()), static_cast<unsigned long long>(a.size()), nullptr,
            o, key);
        return out;
    }
    // Undoes seal: the first 24 bytes are the nonce and the rest is ciphertext plus tag, so the
    // plain value is n − 40 bytes long. If authentication fails it returns an empty array, which
    // never equals a find target.
    QByteArray open(sqlite3_stmt* s, int col, const QByteArray& a) const
    {
        const auto* c = static_cast<const unsigned char*>(sqlite3_column_blob(s, col));
        const int n = sqlite3_column_bytes(s, col);
        QByteArray out(n - 40, Qt::Uninitialized);
        unsigned long long m = 0;
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(out.data()), &m, nullptr,
                c + 24, static_cast<unsigned long long>(n - 24), reinterpret_cast<const unsigned char*>(a.constData()),
                static_cast<unsigned long long>(a.size()), c, key)
            != 0)
            return {};
        return out;
    }
};

QString floorDir()
{
    // Built once per process. The Floor is destroyed when the lambda returns, and later users
    // reopen it with create false.
    static const QString dir = [] {
        const QString d = benchRoot() + "/floor";
        QDir().mkpath(d);
        Floor f(d, true);
        return d;
    }();
    return dir;
}

// ---- benchmarks ---------------------------------------------------------------------------

void BM_OpenSealed(benchmark::State& state)
{
    // Called before the timed loop, so the one-time build of the shared store is not counted.
    const QString d = sealedDir();
    for (auto _ : state) {
        // A fresh store for each iteration, so each open pays the key derivation again.
        PrivateStore s;
        benchmark::DoNotOptimize(s.storeOpen(d + "/msdb32.dll", "data", kPassword));
    }
    peakMemory(state);
}

// The open at start: the lock, the key, every record tag and long-value nonce, SQLite's quick
// check and every short value opened. Argon2id is the same fixed cost as in BM_OpenSealed; the
// difference is the checks.
void BM_OpenAtStart(benchmark::State& state)
{
    const QString d = sealedDir();
    for (auto _ : state) {
        PrivateStore s;
        // Each iteration makes its own lock, and it ends with the iteration, before the next open.
        StoreLock lock(d + "/msdb32.lock");
        if (openInstalledStore(s, lock, {d + "/msdb32.dll", d + "/msdb32.edt"}, "data", kPassword) != StoreStatus::Ok)
            state.SkipWithError("open failed");
    }
    peakMemory(state);
}

// Each save as its own transaction, as the save window does it.
void BM_Append10kSealed(benchmark::State& state)
{
    for (auto _ : state) {
        // Making the store (including its KDF open) and the 64 bodies is left out of the timing;
        // only the kDocs appends are timed.
        state.PauseTiming();
        QTemporaryDir dir(benchRoot() + "/append-XXXXXX");
        fixtures::makeFixtureStore({dir.path() + "/msdb32.dll", dir.path() + "/msdb32.edt"}, kPassword,
            {"yzmm", "yzmm", "V"}, {}, KdfCost::interactive());
        PrivateStore s;
        s.storeOpen(dir.path() + "/msdb32.dll", "data", kPassword);
        std::vector<QByteArray> docs;
        // 64 bodies are reused in turn through i % 64, so the run does not hold kDocs × 10 KiB of
        // documents (about 100 MB at 10,000).
        for (int i = 0; i < 64; ++i)
            docs.push_back(docBytes(i));
        state.ResumeTiming();
        for (int i = 0; i < kDocs; ++i)
            if (!fixtures::appendDocument(s, {nameOf(i), docs[static_cast<size_t>(i % 64)], "2026-12-14 10:00:00"}))
                state.SkipWithError("append failed");
    }
    // kIsIterationInvariantRate multiplies the value by the iterations and divides by the seconds,
    // and kInvert flips the result. That gives seconds per kDocs × 1e-6 documents, which is
    // microseconds per document. For example, 10,000 documents in 20 s gives 20 / 0.01 = 2000 µs.
    state.counters["us_per_doc"] = benchmark::Counter(
        static_cast<double>(kDocs) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    peakMemory(state);
}

void BM_Append10kPlain(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(benchRoot() + "/append-XXXXXX");
        Plain p(dir.path(), true);
        std::vector<QByteArray> docs;
        for (int i = 0; i < 64; ++i)
            docs.push_back(docBytes(i));
        state.ResumeTiming();
        for (int i = 0; i < kDocs; ++i)
            p.append(nameOf(i), docs[static_cast<size_t>(i % 64)], "2026-12-14 10:00:00");
    }
    state.counters["us_per_doc"] = benchmark::Counter(
        static_cast<double>(kDocs) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    peakMemory(state);
}

// Both appends in turns of 250 documents, so that both meet the same disk load: the
// per-document figures and their ratio are what to read here.
void BM_Append10kInterleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // The benchmark's own clock also covers setup here. The three counters below use only the
        // batch timings taken with steady_clock.
        QTemporaryDir sealedTmp(benchRoot() + "/append-XXXXXX"), plainTmp(benchRoot() + "/append-XXXXXX");
        fixtures::makeFixtureStore({sealedTmp.path() + "/msdb32.dll", sealedTmp.path() + "/msdb32.edt"}, kPassword,
            {"yzmm", "yzmm", "V"}, {}, KdfCost::interactive());
        PrivateStore s;
        s.storeOpen(sealedTmp.path() + "/msdb32.dll", "data", kPassword);
        Plain p(plainTmp.path(), true);
        std::vector<QByteArray> docs;
        for (int i = 0; i < 64; ++i)
            docs.push_back(docBytes(i));
        Clock::duration sealed{}, plain{};
        // Batches of 250. The last batch is clamped by std::min, so with kDocs = 10,100 it covers
        // documents 10,000 to 10,099.
        for (int from = 0; from < kDocs; from += 250) {
            const int to = std::min(kDocs, from + 250);
            auto t0 = Clock::now();
            for (int i = from; i < to; ++i)
                if (!fixtures::appendDocument(s, {nameOf(i), docs[static_cast<size_t>(i % 64)], "2026-12-14 10:00:00"}))
                    state.SkipWithError("append failed");
            auto t1 = Clock::now();
            for (int i = from; i < to; ++i)
                p.append(nameOf(i), docs[static_cast<size_t>(i % 64)], "2026-12-14 10:00:00");
            auto t2 = Clock::now();
            sealed += t1 - t0;
            plain += t2 - t1;
        }
        // Turns total seconds into milliseconds per document. For example, 30 s over 10,000
        // documents is 30 × 0.1 = 3 ms.
        const double ms = 1e3 / kDocs;
        state.counters["sealed_ms_per_doc"] = std::chrono::duration<double>(sealed).count() * ms;
        state.counters["plain_ms_per_doc"] = std::chrono::duration<double>(plain).count() * ms;
        // A ratio above 1 means each sealed append took longer than a plain one over the same
        // batches.
        state.counters["ratio"] =
            std::chrono::duration<double>(sealed).count() / std::chrono::duration<double>(plain).count();
    }
    peakMemory(state);
}

// The list fill: every record's fn and time, in store order.
void BM_WalkSealed(benchmark::State& state)
{
    // The store is opened once outside the loop, so each iteration times only the walk.
    PrivateStore s;
    s.storeOpen(sealedDir() + "/msdb32.dll", "data", kPassword);
    for (auto _ : state) {
        size_t bytes = 0;
        s.storeFirst();
        // Steps through storeRecordCount records from the first, reading fn and time of each one
        // not deleted. The byte total goes to DoNotOptimize so the reads are not dropped.
        for (int n = s.storeRecordCount(); n > 0; --n) {
            if (!s.storeIsDeleted())
                bytes += static_cast<size_t>(s.storeReadField(Field::fn).size() + s.storeReadField(Field::time).size());
            s.storeSkip();
        }
        benchmark::DoNotOptimize(bytes);
    }
    peakMemory(state);
}

void BM_WalkPlain(benchmark::State& state)
{
    Plain p(plainDir(), false);
    sqlite3_stmt* s = nullptr;
    // ORDER BY seq follows store order. Resetting after each pass makes the next iteration start
    // again from the first row.
    sqlite3_prepare_v2(p.db, "SELECT deleted, fn, time FROM records ORDER BY seq", -1, &s, nullptr);
    for (auto _ : state) {
        size_t bytes = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            if (!sqlite3_column_int(s, 0))
                bytes += static_cast<size_t>(sqlite3_column_bytes(s, 1) + sqlite3_column_bytes(s, 2));
        sqlite3_reset(s);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(s);
    peakMemory(state);
}

// The list fill and the find, ours, the floor and plain SQLite in turns within one run, so that
// all three meet the same machine load: the ratios are what to read.
void walkAndFindInterleaved(benchmark::State& state, bool find)
{
    using Clock = std::chrono::steady_clock;
    PrivateStore s;
    s.storeOpen(sealedDir() + "/msdb32.dll", "data", kPassword);
    Floor f(floorDir(), false);
    Plain p(plainDir(), false);
    // The last document's name, so a find reads every name before it matches.
    const QByteArray target = nameOf(kDocs - 1);
    sqlite3_stmt *fq = nullptr, *pq = nullptr;
    // The floor queries select uid because opening a value needs it. Column numbers differ by
    // mode: find reads uid 0 and fn 1, while the walk reads uid 0, deleted 1, fn 2 and time 3.
    sqlite3_prepare_v2(f.db,
        find ? "SELECT uid, fn FROM records ORDER BY seq" : "SELECT uid, deleted, fn, time FROM records ORDER BY seq",
        -1, &fq, nullptr);
    sqlite3_prepare_v2(p.db,
        find ? "SELECT seq, fn FROM records ORDER BY seq" : "SELECT deleted, fn, time FROM records ORDER BY seq", -1,
        &pq, nullptr);
    // Each contender's time is summed over all iterations. All three run within the same
    // iteration, in the same order each time.
    Clock::duration ours{}, floor{}, plain{};
    size_t sink = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (find) {
            s.storeFirst();
            if (!s.storeFind([&](PrivateStore& st) { return st.storeReadField(Field::fn) == target; }))
                state.SkipWithError("not found");
        } else {
            s.storeFirst();
            for (int n = s.storeRecordCount(); n > 0; --n) {
                if (!s.storeIsDeleted())
                    sink +=
                        static_cast<size_t>(s.storeReadField(Field::fn).size() + s.storeReadField(Field::time).size());
                s.storeSkip();
            }
        }
        auto t1 = Clock::now();
        while (sqlite3_step(fq) == SQLITE_ROW) {
            // The uid is copied into the associated data before the value is opened; opening fn or
            // time needs both that uid and the matching field name.
            const QByteArray uid(static_cast<const char*>(sqlite3_column_blob(fq, 0)), 16);
            if (find) {
                if (f.open(fq, 1, Floor::ad(uid, "fn")) == target)
                    break;
            } else if (!sqlite3_column_int(fq, 1)) {
                sink += static_cast<size_t>(
                    f.open(fq, 2, Floor::ad(uid, "fn")).size() + f.open(fq, 3, Floor::ad(uid, "time")).size());
            }
        }
        // The reset is needed after a break as well as after a full pass; otherwise the next
        // iteration would continue from where the find stopped.
        sqlite3_reset(fq);
        auto t2 = Clock::now();
        while (sqlite3_step(pq) == SQLITE_ROW) {
            if (find) {
                // fromRawData wraps SQLite's buffer without copying it, so the plain find pays
                // only for the comparison.
                if (QByteArray::fromRawData(
                        static_cast<const char*>(sqlite3_column_blob(pq, 1)), sqlite3_column_bytes(pq, 1))
                    == target)
                    break;
            } else if (!sqlite3_column_int(pq, 0)) {
                sink += static_cast<size_t>(sqlite3_column_bytes(pq, 1) + sqlite3_column_bytes(pq, 2));
            }
        }
        sqlite3_reset(pq);
        auto t3 = Clock::now();
        ours += t1 - t0;
        floor += t2 - t1;
        plain += t3 - t2;
    }
    benchmark::DoNotOptimize(sink);
    sqlite3_finalize(fq);
    sqlite3_finalize(pq);
    // Each figure is an average per iteration, in ms. vs_floor of 1.5 means ours took 30 ms where
    // the floor took 20.
    const double n = static_cast<double>(state.iterations());
    auto ms = [&](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["ours_ms"] = ms(ours);
    state.counters["floor_ms"] = ms(floor);
    state.counters["plain_ms"] = ms(plain);
    state.counters["vs_floor"] = ms(ours) / ms(floor);
    state.counters["vs_plain"] = ms(ours) / ms(plain);
    state.counters["docs"] = kDocs;
}
void BM_WalkInterleaved(benchmark::State& state)
{
    walkAndFindInterleaved(state, false);
}
void BM_FindLastInterleaved(benchmark::State& state)
{
    walkAndFindInterleaved(state, true);
}

// A find from record 1 for the last document: every record's name is read and compared.
void BM_FindLastSealed(benchmark::State& state)
{
    PrivateStore s;
    s.storeOpen(sealedDir() + "/msdb32.dll", "data", kPassword);
    const QByteArray target = nameOf(kDocs - 1);
    for (auto _ : state) {
        s.storeFirst();
        // storeFind starts from the record storeFirst selected and tests the predicate on each
        // record until one matches.
        if (!s.storeFind([&](PrivateStore& st) { return st.storeReadField(Field::fn) == target; }))
            state.SkipWithError("not found");
    }
    peakMemory(state);
}

void BM_FindLastPlain(benchmark::State& state)
{
    Plain p(plainDir(), false);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(p.db, "SELECT seq, fn FROM records ORDER BY seq", -1, &s, nullptr);
    const QByteArray target = nameOf(kDocs - 1);
    for (auto _ : state) {
        int64_t found = -1;
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (QByteArray::fromRawData(static_cast<const char*>(sqlite3_column_blob(s, 1)), sqlite3_column_bytes(s, 1))
                == target) {
                found = sqlite3_column_int64(s, 0);
                break;
            }
        }
        sqlite3_reset(s);
        if (found < 0)
            state.SkipWithError("not found");
    }
    sqlite3_finalize(s);
    peakMemory(state);
}

// Save in place of a 5 MB document: word and time in one write.
void BM_Save5MbSealed(benchmark::State& state)
{
    PrivateStore s;
    s.storeOpen(sealedDir() + "/msdb32.dll", "data", kPassword);
    // 5 MiB of seed-7 bytes, made once and written on every iteration.
    const QByteArray big = docBytes(7, 5 * 1024 * 1024);
    s.storeFirst();
    // Finds the record named nameOf(kDocs / 2) once before the loop, so every iteration overwrites
    // that same record.
    const QByteArray target = nameOf(kDocs / 2);
    s.storeFind([&](PrivateStore& st) { return st.storeReadField(Field::fn) == target; });
    for (auto _ : state)
        if (!s.storeWriteFields({{Field::word, big}, {Field::time, QByteArray("2026-12-14 11:00:00")}}))
            state.SkipWithError("save failed");
    // Gives a throughput figure in bytes per second based on the 5 MiB written per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * big.size());
    peakMemory(state);
}

// A save in place of an ordinary document (10 KB and its time) in the 10,000-document store:
// what a user waits for after 保存, the record tag and the manifest included.
void BM_SaveSmallInPlaceSealed(benchmark::State& state)
{
    PrivateStore s;
    s.storeOpen(sealedDir() + "/msdb32.dll", "data", kPassword);
    const QByteArray doc = docBytes(11);
    s.storeFirst();
    // A record a third of the way in, found once before the loop and overwritten by every save.
    const QByteArray target = nameOf(kDocs / 3);
    s.storeFind([&](PrivateStore& st) { return st.storeReadField(Field::fn) == target; });
    for (auto _ : state)
        if (!s.storeWriteFields({{Field::word, doc}, {Field::time, QByteArray("2026-12-14 11:00:00")}}))
            state.SkipWithError("save failed");
    peakMemory(state);
}

void BM_Save5MbPlain(benchmark::State& state)
{
    Plain p(plainDir(), false);
    const QByteArray big = docBytes(7, 5 * 1024 * 1024);
    sqlite3_stmt *a = nullptr, *b = nullptr;
    sqlite3_prepare_v2(
        p.db, "UPDATE edt.words SET data=?1 WHERE uid=(SELECT uid FROM records WHERE seq=?2)", -1, &a, nullptr);
    sqlite3_prepare_v2(p.db, "UPDATE records SET time=?1 WHERE seq=?2", -1, &b, nullptr);
    for (auto _ : state) {
        // Both updates go in one IMMEDIATE transaction, as the sealed save writes word and time
        // together.
        p.exec("BEGIN IMMEDIATE");
        sqlite3_bind_blob(a, 1, big.constData(), static_cast<int>(big.size()), SQLITE_STATIC);
        sqlite3_bind_int64(a, 2, kDocs / 2 + 1);
        sqlite3_step(a);
        sqlite3_reset(a);
        sqlite3_bind_text(b, 1, "2026-12-14 11:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_int64(b, 2, kDocs / 2 + 1);
        sqlite3_step(b);
        sqlite3_reset(b);
        p.exec("COMMIT");
    }
    sqlite3_finalize(a);
    sqlite3_finalize(b);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * big.size());
    peakMemory(state);
}

// Adds the sizes of both files of the pair; QFileInfo::size gives 0 for a file that does not
// exist.
qint64 pairBytes(const StorePaths& p)
{
    return QFileInfo(p.mainFile).size() + QFileInfo(p.companionFile).size();
}

// Backup of the 10,000-document store (about 100 MB) with the store open.
void BM_BackupSealed(benchmark::State& state)
{
    const StorePaths live{sealedDir() + "/msdb32.dll", sealedDir() + "/msdb32.edt"};
    PrivateStore s;
    s.storeOpen(live.mainFile, "data", kPassword);
    const QString out = benchRoot() + "/backup";
    QDir().mkpath(out);
    for (auto _ : state)
        if (!backupStoreFiles(live, StorePaths::forBackup(out + "/b.bak"), &s).ok())
            state.SkipWithError("backup failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pairBytes(live));
    // The size of the live pair in MiB, reported next to the throughput.
    state.counters["store_MB"] = static_cast<double>(pairBytes(live)) / (1024.0 * 1024.0);
    peakMemory(state);
}

// The same bytes copied plainly; with sync: what the staged copy must cost at least.
void plainCopy(benchmark::State& state, bool sync)
{
    const StorePaths live{sealedDir() + "/msdb32.dll", sealedDir() + "/msdb32.edt"};
    const QString out = benchRoot() + "/plaincopy";
    QDir().mkpath(out);
    // A 1 MiB buffer, reused for both files and every iteration.
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        for (const QString& f : {live.mainFile, live.companionFile}) {
            const int in = ::open(QFile::encodeName(f).constData(), O_RDONLY);
            // O_TRUNC lets each iteration overwrite the previous copy instead of appending to it.
            const int o = ::open(
                QFile::encodeName(out + "/" + QFileInfo(f).fileName()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ssize_t r;
            // Copies until read returns 0 at end of file, or −1 on an error.
            while ((r = ::read(in, buf.data(), buf.size())) > 0)
                if (::write(o, buf.data(), static_cast<size_t>(r)) != r)
                    state.SkipWithError("write failed");
            // fsync before close, so the synced variant also waits for the bytes to reach the
            // disk.
            if (sync)
                ::fsync(o);
            ::close(o);
            ::close(in);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pairBytes(live));
    peakMemory(state);
}
void BM_BackupPlainCopy(benchmark::State& state)
{
    plainCopy(state, false);
}
void BM_BackupPlainCopySynced(benchmark::State& state)
{
    plainCopy(state, true);
}

} // namespace

// UseRealTime reports wall time, which includes the KDF and disk waits that CPU time leaves out.
// Fixed iteration counts keep the slow open and append runs short.
BENCHMARK(BM_OpenSealed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenAtStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Append10kSealed)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Append10kPlain)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Append10kInterleaved)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WalkSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindLastSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindLastPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
// Without a fixed iteration count the library picks one, running for at least 2 seconds so the
// three-way averages settle.
BENCHMARK(BM_WalkInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_FindLastInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Save5MbSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save5MbPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSmallInPlaceSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupPlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupPlainCopySynced)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
