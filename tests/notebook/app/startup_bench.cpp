// Start-up of yzbox against its floor, started in turns on one X display (an Xvfb of our own, no
// window manager, a session bus of its own): the time from starting the process to the map of its first window and to the
// first drawing into it (the X server's damage report: the window shows its text), its peak
// resident memory until then, and its peak once it has sat at that window for a while (for
// yzbox: the login window, with the store opened behind it). The floor is a Qt Widgets program
// with one window of the login window's size that draws one Chinese line in the programs' font.
//
//   startup_bench [rounds] [settle-ms] [yzbox]   (defaults 10, 1500 and the yzbox built with it;
//                                                another build of yzbox gives the figures before a change)
//
// With YZ_BENCH_NO_BUS=1 both start without a session bus (as under a bare X server).
// With YZ_BENCH_MINIMAL=1 the store is sealed at the cheapest key cost instead of the installed
// one, which shows what the start-up costs besides the key.
#include "core/settings.h"
#include "store/passwordform.h"
#include "store/storefiles.h"
#include "store/storefixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A value of /proc/<pid>/status in kB ("VmHWM", "VmRSS"); -1 when the process is gone.
long statusKb(pid_t pid, const char* key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// A server started for the benchmark's length, which writes where to reach it (the X display's
// number, the bus's address) on a pipe whose descriptor its command line names.
struct Server {
    pid_t pid = -1;
    std::string said; // its first write, without the line end

    // `args` builds the command line from the pipe's descriptor.
    bool start(const std::function<std::vector<std::string>(int fd)>& args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const std::vector<std::string> line = args(fds[1]);
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::vector<char*> argv;
            for (const std::string& a : line)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        char buf[512] = {};
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n <= 0)
            return false;
        said.assign(buf, std::size_t(n));
        said.erase(said.find_last_not_of("\n") + 1);
        return true;
    }
    ~Server()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Sample {
    double mapMs = -1; // start to the map of the first top-level window
    double secondMapMs = -1; // start to the map of the next one (yzbox: the splash), if any
    double drawnMs = -1; // start to the first drawing into the first window
    long peakAtMapKb = -1; // peak resident size when the first window was mapped
    long peakKb = -1; // peak resident size after the settle time
    std::string title;
};

std::string windowTitle(Display* dpy, Window w)
{
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(dpy, w, netName, 0, 256, False, utf8, &type, &format, &items, &after, &data) == Success
        && data) {
        out.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
    }
    return out;
}

int gDamageEvent = -1; // the damage extension's first event code

Sample launch(
    Display* dpy, const std::string& display, const std::string& program, const std::string& runFolder, int settleMs)
{
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True); // drop whatever the previous program left
    Sample s;
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("YZ_RUN_FOLDER", runFolder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runFolder.c_str(), 1);
        if (FILE* quiet = std::freopen("/dev/null", "w", stderr))
            (void)quiet;
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Clock::time_point settleEnd = t0 + std::chrono::seconds(20);
    pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
    int damageReports = 0;
    while (Clock::now() < settleEnd) {
        if (XPending(dpy) == 0) {
            const int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(settleEnd - Clock::now()).count());
            if (poll(&pfd, 1, std::max(1, left)) <= 0)
                continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == gDamageEvent + XDamageNotify) {
            // The first report is the server exposing the window as it maps it (contents not
            // drawn yet); the next one is the program drawing into it.
            if (++damageReports == 2)
                s.drawnMs = msSince(t0);
            continue;
        }
        if (e.type != MapNotify || e.xmap.event != root)
            continue;
        if (s.mapMs < 0) {
            s.mapMs = msSince(t0);
            // The window's own drawing, which starts once the server has told it it is exposed.
            XDamageCreate(dpy, e.xmap.window, XDamageReportRawRectangles);
            XFlush(dpy);
            s.peakAtMapKb = statusKb(pid, "VmHWM");
            s.title = windowTitle(dpy, e.xmap.window);
            settleEnd = Clock::now() + std::chrono::milliseconds(settleMs);
        } else if (s.secondMapMs < 0) {
            s.secondMapMs = msSince(t0);
        }
    }
    s.peakKb = statusKb(pid, "VmHWM");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The next start finds the store as after a normal exit, not a lock left by a killed copy.
    QFile::remove(yz::StorePaths::lockFileForRunFolder(QString::fromStdString(runFolder)));
    XSelectInput(dpy, root, NoEventMask);
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The run folder as the install step lays it: the settings file and a store sealed at the
// installed key cost.
bool makeRunFolder(const QString& dir)
{
    QDir(dir).mkpath(QStringLiteral("yzlib"));
    const QString ini = yz::ImplSettings::filePathIn(dir);
    if (!yz::ImplSettings::defaults().writeNew(ini))
        return false;
    const yz::ImplSettings settings = yz::ImplSettings::load(ini);
    const QByteArray account = settings.defaultAccount().toUtf8();
    const auto hashed = yz::hashLoginPassword(account);
    if (!hashed)
        return false;
    return yz::fixtures::makeFixtureStore(yz::StorePaths::forRunFolder(dir), settings.accessPassword().toUtf8(),
               {account, *hashed, "V-bench"}, {},
               std::getenv("YZ_BENCH_MINIMAL") ? yz::KdfCost::minimal() : yz::KdfCost::interactive())
        == yz::StoreStatus::Ok;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int settleMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1500;
    yz::ensureSodium();
    QTemporaryDir dir;
    if (!dir.isValid() || !makeRunFolder(dir.path())) {
        std::fprintf(stderr, "cannot make the run folder\n");
        return 1;
    }
    // The desktop session's message bus, which every desktop start has: without one, Qt's
    // accessibility bridge hunts for a bus when the first widget changes, a cost no desktop has.
    Server bus;
    if (std::getenv("YZ_BENCH_NO_BUS")) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else if (!bus.start([](int fd) {
                   return std::vector<std::string>{
                       "dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(fd)};
               })) {
        std::fprintf(stderr, "cannot start a session bus (dbus-daemon)\n");
        return 1;
    } else {
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.said.c_str(), 1);
    }
    Server x;
    if (!x.start([](int fd) {
            return std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fd), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", "-noreset"};
        })) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    const std::string display = ":" + x.said;
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) {
        std::fprintf(stderr, "cannot open display %s\n", display.c_str());
        return 1;
    }
    int damageError = 0;
    if (!XDamageQueryExtension(dpy, &gDamageEvent, &damageError)) {
        std::fprintf(stderr, "the X server has no damage extension\n");
        return 1;
    }
    // A damage object whose window went with its killed program is no error of ours.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    struct Program {
        const char* name;
        std::string path;
        std::vector<Sample> samples;
    };
    Program programs[] = {{"floor", YZ_BENCH_EMPTY, {}}, {"yzbox", argc > 3 ? argv[3] : YZ_BENCH_YZBOX, {}}};
    const std::string runFolder = dir.path().toStdString();
    std::printf("display %s, %d rounds, settle %d ms (first round of each is a warm-up, not counted)\nyzbox: %s\n",
        display.c_str(), rounds, settleMs, programs[1].path.c_str());
    std::printf("%-6s %-9s %10s %10s %12s %14s %12s  %s\n", "round", "program", "map ms", "drawn ms", "2nd map ms",
        "peak@map MiB", "peak MiB", "first window");
    for (int r = 0; r <= rounds; ++r) {
        // Turns swap every round, so neither program always runs on a cache the other warmed.
        for (int k = 0; k < 2; ++k) {
            Program& p = programs[(r + k) % 2];
            const Sample s = launch(dpy, display, p.path, runFolder, settleMs);
            std::printf("%-6d %-9s %10.1f %10.1f %12.1f %14.1f %12.1f  %s\n", r, p.name, s.mapMs, s.drawnMs,
                s.secondMapMs, double(s.peakAtMapKb) / 1024.0, double(s.peakKb) / 1024.0, s.title.c_str());
            if (r > 0)
                p.samples.push_back(s);
        }
    }
    std::printf("\n%-9s %16s %16s %16s %16s\n", "program", "median map ms", "median drawn ms", "median peak MiB",
        "median peak@map");
    double map[2], drawn[2], peak[2], peakAtMap[2];
    for (int i = 0; i < 2; ++i) {
        std::vector<double> m, d, pk, pam;
        for (const Sample& s : programs[i].samples) {
            m.push_back(s.mapMs);
            if (s.drawnMs >= 0)
                d.push_back(s.drawnMs);
            pk.push_back(double(s.peakKb) / 1024.0);
            pam.push_back(double(s.peakAtMapKb) / 1024.0);
        }
        map[i] = median(m);
        drawn[i] = median(d);
        peak[i] = median(pk);
        peakAtMap[i] = median(pam);
        std::printf("%-9s %16.1f %16.1f %16.1f %16.1f\n", programs[i].name, map[i], drawn[i], peak[i], peakAtMap[i]);
    }
    std::printf("\nyzbox / floor: first map %.2fx, first drawn %.2fx, peak memory until the map %.2fx, peak memory "
                "after settling %.2fx\n",
        map[1] / map[0], drawn[1] / drawn[0], peakAtMap[1] / peakAtMap[0], peak[1] / peak[0]);
    XCloseDisplay(dpy);
    return 0;
}
