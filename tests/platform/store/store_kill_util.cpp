/*
 * Drives the crash tests of the store from outside the process: runs programs and captures their
 * stdout, checks once that strace can trace and kill, lists the system calls the yz_store_op
 * helper makes after its marker path as (name, ordinal) kill points, and reruns the helper under
 * strace with SIGKILL injected at one such point. KillRun builds a template run folder holding a
 * live pair and a backup pair; each Copy clones it, kills the helper, runs a start and checks both
 * pairs and the leftover files. killAndStart joins these steps and compares the documents found
 * against the sets each Operation allows.
 */
#include "store_kill_util.h"

#include <QStandardPaths>

#include <algorithm>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace yz::killtest {

using namespace testutil;

// Converts argv to bytes kept in `bytes` for the whole call, because `args` only points into them.
// The child's stdout goes to the pipe and its stderr to /dev/null. execv does no PATH search, so
// argv[0] must be a path, and a failed exec exits 127. The parent reads until EOF, retrying on
// EINTR. If pipe2 fails, the result is a default ProcResult.
ProcResult runProcess(const QStringList& argv)
{
    ProcResult r;
    std::vector<QByteArray> bytes;
    for (const QString& a : argv)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> args;
    for (QByteArray& b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0)
            r.out.append(buf, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(out[0]);
    int status = 0;
    // pid > 0 guards a failed fork, which leaves r at its defaults.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        // killed is true only for death by SIGKILL; code is -1 whenever the process did not exit
        // normally.
        r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

QString helperPath()
{
    // The helper's path is fixed at build time through the YZ_STORE_OP macro.
    return QStringLiteral(YZ_STORE_OP);
}

namespace {

QString strace()
{
    // Searches PATH and yields an empty string when strace is absent, which straceWorks turns into
    // its reason.
    return QStandardPaths::findExecutable(QStringLiteral("strace"));
}

} // namespace

bool straceWorks(std::string* why)
{
    // The static lambda runs at most once per process; later calls reuse the cached verdict.
    static const std::string verdict = [] {
        if (strace().isEmpty())
            return std::string("strace is not installed (tools/yz installs it)");
        // A kill at the first close of `true`: strace must be able to trace and to kill.
        const ProcResult r = runProcess({strace(), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
            QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=close"), QStringLiteral("-e"),
            QStringLiteral("inject=close:signal=KILL:when=1"), QStringLiteral("/bin/true")});
        // The result comes from strace's own exit status, so it is true only when the injected
        // SIGKILL was seen as ending the run.
        return r.killed ? std::string() : std::string("strace cannot trace here (no ptrace?)");
    }();
    *why = verdict;
    // An empty verdict means strace works; any other text is the reason given through why.
    return verdict.empty();
}

// Runs the helper once under strace -f, writing the trace to a temporary log; with onlyPath, -P
// limits the trace to calls on that path. Each line loses its leading pid digits; signal (---),
// exit (+++) and resumed (<...) lines are skipped. A call's ordinal counts every call of that name
// from the start of the trace, even before the marker, and killHelperAt passes it unchanged to
// when=. For example, a third openat traced after the marker gives {openat, 3}.
std::vector<KillPoint> tracedPoints(const QStringList& helperArgs, const QString& onlyPath)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("trace"));
    QStringList argv = {strace(), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), log};
    if (!onlyPath.isEmpty())
        argv << QStringLiteral("-P") << onlyPath;
    argv << helperPath() << helperArgs;
    const ProcResult r = runProcess(argv);
    EXPECT_EQ(r.code, 0) << "the traced run failed: " << r.out.toStdString();
    std::vector<KillPoint> points;
    std::map<std::string, int> seen;
    // Without a path filter, points are kept only after the helper touches storeop::kMarkerPath;
    // with a filter, they are kept from the first call.
    bool counting = !onlyPath.isEmpty();
    for (const QByteArray& line : readAll(log).split('\n')) {
        QByteArray s = line.trimmed();
        int i = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        s = s.mid(i).trimmed();
        const int paren = s.indexOf('(');
        if (paren <= 0 || s.startsWith("+++") || s.startsWith("---") || s.startsWith('<'))
            continue;
        const std::string name = s.left(paren).toStdString();
        const int ordinal = ++seen[name];
        // The marker call is counted in seen but is not a kill point itself.
        if (s.contains(storeop::kMarkerPath)) {
            counting = true;
            continue;
        }
        if (counting && name != "exit_group")
            points.push_back({name, ordinal});
    }
    return points;
}

// Traces only the one syscall name and injects SIGKILL at its ordinal-th call. The same -P filter
// is applied as in tracedPoints, so both runs count the same calls.
ProcResult killHelperAt(const KillPoint& p, const QStringList& helperArgs, const QString& onlyPath)
{
    const QString name = QString::fromStdString(p.syscall);
    QStringList argv = {
        strace(), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null")};
    if (!onlyPath.isEmpty())
        argv << QStringLiteral("-P") << onlyPath;
    argv << QStringLiteral("-e") << QStringLiteral("trace=") + name << QStringLiteral("-e")
         << QStringLiteral("inject=%1:signal=KILL:when=%2").arg(name).arg(p.ordinal) << helperPath() << helperArgs;
    return runProcess(argv);
}

// Keeps, in their traced order, only the calls that rename, link, remove, sync, truncate, lock or
// create files or folders.
std::vector<KillPoint> filesystemSteps(const std::vector<KillPoint>& points)
{
    static const std::set<std::string> steps = {"rename", "renameat", "renameat2", "link", "linkat", "unlink",
        "unlinkat", "fsync", "fdatasync", "ftruncate", "flock", "mkdir", "rmdir", "symlink"};
    std::vector<KillPoint> out;
    std::copy_if(points.begin(), points.end(), std::back_inserter(out),
        [](const KillPoint& p) { return steps.count(p.syscall) > 0; });
    return out;
}

// Keeps every filesystem step and at most `others` of the remaining calls, picked by shuffling
// their indices; the output keeps the traced order. With 50 points, 6 of them steps, and others =
// 10, 16 points come back. If fewer than `others` calls remain, all of them are kept.
std::vector<KillPoint> sampleOf(const std::vector<KillPoint>& points, size_t others, std::mt19937& rng)
{
    const std::vector<KillPoint> steps = filesystemSteps(points);
    auto isStep = [&](const KillPoint& p) {
        return std::any_of(steps.begin(), steps.end(),
            [&](const KillPoint& s) { return s.syscall == p.syscall && s.ordinal == p.ordinal; });
    };
    std::vector<size_t> rest;
    for (size_t i = 0; i < points.size(); ++i)
        if (!isStep(points[i]))
            rest.push_back(i);
    std::shuffle(rest.begin(), rest.end(), rng);
    rest.resize(std::min(rest.size(), others));
    std::vector<KillPoint> out;
    for (size_t i = 0; i < points.size(); ++i)
        if (isStep(points[i]) || std::find(rest.begin(), rest.end(), i) != rest.end())
            out.push_back(points[i]);
    return out;
}

// ---- the run folder ----------------------------------------------------------------------------

namespace {

// The path is relative to a run folder; its pair is old.bak with old.bak.edt, the names
// expectNoLeftovers allows.
const QString kBackupName = QStringLiteral("databak/old.bak");

// A trailing "(bin)" marks a recycled document; chopped(5) strips those five characters, so
// "c(bin)" becomes "c" with bin set. Each document's content is documentImage(name), so
// documentsOf can check it after reading it back.
std::vector<fixtures::FixtureDocument> documents(const Documents& names)
{
    std::vector<fixtures::FixtureDocument> out;
    for (const QByteArray& n : names) {
        const bool bin = n.endsWith("(bin)");
        const QByteArray name = bin ? n.chopped(5) : n;
        out.push_back({name, storeop::documentImage(name), "2026-01-01 10:00:00", bin});
    }
    return out;
}

// Copies only the plain and hidden files of yzlib and databak; subfolders are not copied.
void copyTree(const QString& from, const QString& to)
{
    for (const QString& sub : {QStringLiteral("yzlib"), QStringLiteral("databak")}) {
        QDir().mkpath(QDir(to).filePath(sub));
        const QDir src(QDir(from).filePath(sub));
        for (const QString& f : src.entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(QFile::copy(src.filePath(f), QDir(to).filePath(sub + QLatin1Char('/') + f)));
    }
}

} // namespace

// The template holds a live pair with a, b and recycled c, and a backup old.bak with x and y. Both
// use the same password and account, so a restore from the backup can succeed.
KillRun::KillRun() : live_({"a", "b", "c(bin)"}), backup_({"x", "y"})
{
    const QString root = template_.path();
    QDir().mkpath(QDir(root).filePath(QStringLiteral("yzlib")));
    QDir().mkpath(QDir(root).filePath(QStringLiteral("databak")));
    const AccountSeed account{"yzmm", "yzmm", "v-kill"};
    EXPECT_EQ(fixtures::makeFixtureStore(StorePaths::forRunFolder(root), storeop::kPassword, account, documents(live_)),
        StoreStatus::Ok);
    EXPECT_EQ(fixtures::makeFixtureStore(StorePaths::forBackup(QDir(root).filePath(kBackupName)), storeop::kPassword,
                  account, documents(backup_)),
        StoreStatus::Ok);
}

KillRun::Copy::Copy(const QString& from)
{
    copyTree(from, dir_.path());
}

// The third argument is resolved inside this copy when the operation names a path, else passed as
// it is.
QStringList KillRun::Copy::args(const Operation& op) const
{
    return {QString::fromLatin1(op.verb), root(), op.argIsPath ? path(op.arg) : op.arg};
}

// Keeps the helper's output in said_, so killAndStart can tell whether the helper printed its done
// line before the kill.
bool KillRun::Copy::killAt(const KillPoint& p, const QStringList& args, const QString& onlyPath)
{
    const ProcResult r = killHelperAt(p, args, onlyPath.isEmpty() ? QString() : path(onlyPath));
    said_ = r.out;
    return r.killed;
}

bool KillRun::Copy::expectStart()
{
    // Only exit code 0 counts as an accepted start.
    const ProcResult r = runProcess({helperPath(), QStringLiteral("start"), root()});
    EXPECT_EQ(r.code, 0) << "the start was refused: " << r.out.toStdString();
    return r.code == 0;
}

// A pair that fails to open or fails the integrity check is reported here and yields nullopt.
// Record 1 is skipped by the storeSkip before the loop: with n = 4, records 2, 3 and 4 are read.
// Each document's content must equal documentImage(name), and a recycled one gets the "(bin)"
// suffix that documents() uses.
std::optional<Documents> KillRun::Copy::documentsOf(const StorePaths& pair)
{
    PrivateStore s;
    const StoreStatus st = s.storeOpenPair(pair, storeop::kAlias, storeop::kPassword);
    QString detail;
    if (st != StoreStatus::Ok || s.integrityCheck(&detail) != StoreStatus::Ok) {
        ADD_FAILURE() << pair.mainFile.toStdString() << " does not open whole: " << statusText(st) << " "
                      << detail.toStdString();
        return std::nullopt;
    }
    Documents out;
    s.storeFirst();
    const int n = s.storeRecordCount();
    s.storeSkip();
    for (int i = 2; i <= n; ++i, s.storeSkip()) {
        const QByteArray name = s.storeReadField(Field::fn);
        EXPECT_EQ(s.storeReadField(Field::word), storeop::documentImage(name)) << name.toStdString();
        out.insert(s.storeIsDeleted() ? name + "(bin)" : name);
    }
    return out;
}

void KillRun::Copy::expectLive(const Documents& want)
{
    const auto got = documentsOf(StorePaths::forRunFolder(root()));
    // A missing result was already reported as a failure inside documentsOf.
    if (got) {
        EXPECT_EQ(*got, want);
    }
}

void KillRun::Copy::expectNoLeftovers()
{
    // Every entry of either folder is checked, directories and hidden or system entries included,
    // against these five names, whichever folder it is in.
    const QStringList allowed = {QStringLiteral("msdb32.dll"), QStringLiteral("msdb32.edt"),
        QStringLiteral("msdb32.lock"), QStringLiteral("old.bak"), QStringLiteral("old.bak.edt")};
    for (const QString& sub : {QStringLiteral("yzlib"), QStringLiteral("databak")}) {
        const QStringList names =
            QDir(path(sub)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& n : names)
            EXPECT_TRUE(allowed.contains(n)) << "left in " << sub.toStdString() << ": " << n.toStdString();
    }
}

Operation KillRun::save() const
{
    Documents more = live_;
    more.insert("new");
    // The live store may hold the documents from before or those with "new". Once "saved new" was
    // printed, only the set at index 1 is accepted, and the backup pair must stay as it was.
    return {"save", "save", QStringLiteral("new"), false, {live_, more}, {backup_}, "saved new", 1, 0};
}

Operation KillRun::backup() const
{
    // The live store must not change; the backup pair may be the old one or a copy of the live
    // documents, and only the copy once "backed up" was printed.
    return {"backup", "backup", kBackupName, true, {live_}, {backup_, live_}, "backed up", 0, 1};
}

Operation KillRun::restore() const
{
    // The live store may be the old pair or the backup's documents, and only the backup's once
    // "restored" was printed; the backup pair must stay unchanged.
    return {"restore", "restore", kBackupName, true, {live_, backup_}, {backup_}, "restored", 1, 0};
}

std::vector<KillPoint> KillRun::pointsOf(const Operation& op) const
{
    // Traces on a fresh copy, so the template stays untouched for later copies.
    const Copy c = copy();
    return tracedPoints(c.args(op));
}

std::vector<KillPoint> KillRun::pointsOn(const QString& relPath) const
{
    const Copy c = copy();
    // Traces a start and keeps only the calls on the given path inside the copy.
    return tracedPoints({QStringLiteral("start"), c.root()}, c.path(relPath));
}

namespace {

// How many documents of the nearest allowed set are missing from got.
int missingFrom(const std::vector<Documents>& allowed, const Documents& got)
{
    // With no allowed set the result is INT_MAX. With allowed sets {a, b, c(bin)} and {a, b,
    // c(bin), new}, and got {a, b}, the counts are 1 and 2, so 1 is returned.
    int best = INT_MAX;
    for (const Documents& d : allowed) {
        int missing = 0;
        for (const QByteArray& n : d)
            missing += got.count(n) ? 0 : 1;
        best = std::min(best, missing);
    }
    return best;
}

std::string joined(const Documents& d)
{
    // Space-separated names, used only in failure messages.
    QByteArrayList l(d.begin(), d.end());
    return l.join(' ').toStdString();
}

} // namespace

KillRun::Result KillRun::killAndStart(const Operation& op, const KillPoint& p) const
{
    Result r;
    Copy c = copy();
    // EXPECT rather than ASSERT, so a point that was never reached still goes on to the start and
    // the checks.
    EXPECT_TRUE(c.killAt(p, c.args(op))) << "the kill point was not reached: " << c.said().toStdString();
    // A helper that printed its done line before dying has finished its operation, so only the
    // whenDone set is accepted after it.
    const bool done = c.said().contains(op.doneLine);
    r.startRefused = !c.expectStart();
    // A refused start skips the checks; the caller counts it through startRefused.
    if (r.startRefused)
        return r;
    auto check = [&](const StorePaths& pair, const std::vector<Documents>& allowed, size_t whenDone, const char* what) {
        const auto got = c.documentsOf(pair);
        if (!got) {
            // A pair that does not open whole counts every document of the first allowed set as
            // lost.
            r.documentsLost += static_cast<int>(allowed.front().size());
            return;
        }
        const std::vector<Documents> ok = done ? std::vector<Documents>{allowed[whenDone]} : allowed;
        if (std::find(ok.begin(), ok.end(), *got) == ok.end()) {
            ADD_FAILURE() << what << " holds " << joined(*got) << (done ? " after the helper was done" : "");
            // Each mismatch counts as at least one loss, even when nothing is missing, for example
            // when the pair holds an unexpected extra document.
            r.documentsLost += std::max(1, missingFrom(ok, *got));
        }
    };
    check(StorePaths::forRunFolder(c.root()), op.live, op.liveWhenDone, "the live store");
    check(StorePaths::forBackup(c.path(kBackupName)), op.backup, op.backupWhenDone, "the backup pair");
    c.expectNoLeftovers();
    return r;
}

} // namespace yz::killtest
