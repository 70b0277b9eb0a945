// Killing yz_store_op at a chosen system call and checking the next start: the store's kill
// tests and the notebook's start tests share it.
#pragma once

#include "store_op.h"
#include "store_test_util.h"

#include <QStringList>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace yz::killtest {

struct ProcResult {
    bool killed = false; // ended by SIGKILL
    int code = -1; // the exit code when it exited
    QByteArray out; // its standard output
};
// Runs a program (no shell) and waits for it, its standard output captured.
ProcResult runProcess(const QStringList& argv);

QString helperPath();
// Whether strace is there and may trace and kill a child here; why not in *why.
bool straceWorks(std::string* why);

#define REQUIRE_HELPER() ASSERT_TRUE(QFileInfo(::yz::killtest::helperPath()).isExecutable())
#define REQUIRE_STRACE()                                                                                               \
    do {                                                                                                               \
        REQUIRE_HELPER();                                                                                              \
        std::string why_;                                                                                              \
        if (!::yz::killtest::straceWorks(&why_))                                                                       \
            GTEST_SKIP() << why_;                                                                                      \
    } while (0)

// The n-th call (counted from the start of the process) of one system call.
struct KillPoint {
    std::string syscall;
    int ordinal = 0;
    std::string text() const { return syscall + " #" + std::to_string(ordinal); }
};

// The system calls of a traced run of the helper: those after the helper's mark, or with
// `onlyPath` those that name that file (or use it open), all of them.
std::vector<KillPoint> tracedPoints(const QStringList& helperArgs, const QString& onlyPath = {});
// Runs the helper under strace, which kills it with SIGKILL as it enters the call.
ProcResult killHelperAt(const KillPoint& p, const QStringList& helperArgs, const QString& onlyPath = {});
// The calls that name, link, remove, sync or lock a file.
std::vector<KillPoint> filesystemSteps(const std::vector<KillPoint>& points);
// Every file-system step and `others` of the rest, picked at random; in trace order.
std::vector<KillPoint> sampleOf(const std::vector<KillPoint>& points, size_t others, std::mt19937& rng);

// Documents of a pair: name, and "(bin)" after a recycled one's.
using Documents = std::set<QByteArray>;

// One operation of the helper and what a start after a kill may find: the live documents
// and the backup pair's, each one of the sets given (the second only once the helper said so).
struct Operation {
    std::string name;
    QByteArray verb;
    QString arg; // a path relative to the run folder, or a name
    bool argIsPath = false;
    std::vector<Documents> live;
    std::vector<Documents> backup;
    QByteArray doneLine; // what the helper says when it got through
    size_t liveWhenDone = 0, backupWhenDone = 0; // which set then
};

// A run folder template (yzlib/ with the live store, databak/old.bak with an older pair of
// other documents) and fresh copies of it, one per kill.
class KillRun {
public:
    KillRun();
    const Documents& liveDocuments() const { return live_; }
    const Documents& backupDocuments() const { return backup_; }

    class Copy {
    public:
        explicit Copy(const QString& from);
        QString root() const { return dir_.path(); }
        QString path(const QString& rel) const { return dir_.filePath(rel); }
        QStringList args(const Operation& op) const;
        bool killAt(const KillPoint& p, const QStringList& args, const QString& onlyPath = {});
        QByteArray said() const { return said_; }
        // The start: true when it opened the store (a refused start fails the test).
        bool expectStart();
        // The documents of a pair here, or nullopt (with a failure) when it does not open whole.
        std::optional<Documents> documentsOf(const StorePaths& pair);
        void expectLive(const Documents& want);
        // Nothing in yzlib/ and databak/ but the store, its lock and the backup pair.
        void expectNoLeftovers();

    private:
        QTemporaryDir dir_;
        QByteArray said_;
    };
    Copy copy() const { return Copy(template_.path()); }

    Operation save() const;
    Operation backup() const;
    Operation restore() const;
    std::vector<KillPoint> pointsOf(const Operation& op) const;
    std::vector<KillPoint> pointsOn(const QString& relPath) const;

    struct Result {
        bool startRefused = false;
        int documentsLost = 0;
    };
    // A fresh copy, the operation killed at p, the start, and the checks.
    Result killAndStart(const Operation& op, const KillPoint& p) const;

private:
    QTemporaryDir template_;
    Documents live_, backup_;
};

} // namespace yz::killtest
