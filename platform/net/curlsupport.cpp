#include "net/curlsupport.h"

#include "core/runtimelibrary.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace yz::net::detail {

namespace {

// The run-time name of the library the headers describe (Debian's libcurl4).
constexpr const char* kCurlLibrary = "libcurl.so.4";

std::optional<CurlApi> loadCurl()
{
    const RuntimeLibrary lib(kCurlLibrary);
    CurlApi a;
    const bool complete = lib.resolve("curl_global_init", a.globalInit) && lib.resolve("curl_easy_init", a.easyInit)
        && lib.resolve("curl_easy_setopt", a.easySetopt) && lib.resolve("curl_easy_perform", a.easyPerform)
        && lib.resolve("curl_easy_cleanup", a.easyCleanup) && lib.resolve("curl_easy_strerror", a.easyStrerror)
        && lib.resolve("curl_slist_append", a.slistAppend) && lib.resolve("curl_slist_free_all", a.slistFreeAll);
    if (!complete)
        return std::nullopt;
    // Once, before any handle of the process.
    a.globalInit(CURL_GLOBAL_DEFAULT);
    return a;
}

} // namespace

const CurlApi* curlApi()
{
    // Mail and pages are fetched on worker threads: the static's start runs once, the others wait.
    static const std::optional<CurlApi> api = loadCurl();
    return api ? &*api : nullptr;
}

CurlHandle newHandle(char (&errorBuffer)[CURL_ERROR_SIZE])
{
    const CurlApi* api = curlApi();
    if (!api)
        return nullptr;
    CurlHandle c(api->easyInit());
    if (!c)
        return c;
    errorBuffer[0] = '\0';
    setOption(c.get(), CURLOPT_NOSIGNAL, 1L);
    setOption(c.get(), CURLOPT_VERBOSE, 0L);
    setOption(c.get(), CURLOPT_ERRORBUFFER, errorBuffer);
    return c;
}

struct BoundedHandle::Watch {
    explicit Watch(int limitMs)
        : deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs)), watcher([this] { run(); })
    { }

    ~Watch()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        watcher.join();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        // The deadline may be brought forward meanwhile (closeWithin).
        while (!stopping) {
            if (std::chrono::steady_clock::now() >= deadline) {
                deadlinePassed = true;
                shutDownLocked();
                return;
            }
            wake.wait_until(lock, deadline);
        }
    }

    void closeWithin(int ms)
    {
        {
            std::lock_guard lock(mutex);
            deadline = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
        }
        wake.notify_all();
    }

    bool timedOut()
    {
        std::lock_guard lock(mutex);
        return deadlinePassed;
    }

    void shutDownLocked()
    {
        expired = true;
        for (const curl_socket_t s : sockets)
            ::shutdown(s, SHUT_RDWR);
    }

    void expireNow()
    {
        std::lock_guard lock(mutex);
        shutDownLocked();
    }

    static curl_socket_t open(void* self, curlsocktype, curl_sockaddr* a)
    {
        auto* w = static_cast<Watch*>(self);
        std::lock_guard lock(w->mutex);
        if (w->expired)
            return CURL_SOCKET_BAD;
        const curl_socket_t s = ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
        if (s != CURL_SOCKET_BAD)
            w->sockets.insert(s);
        return s;
    }

    // Under the lock, so the watcher never shuts down a number that a new file has taken meanwhile.
    static int close(void* self, curl_socket_t s)
    {
        auto* w = static_cast<Watch*>(self);
        std::lock_guard lock(w->mutex);
        w->sockets.erase(s);
        return ::close(s);
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::set<curl_socket_t> sockets;
    bool expired = false;
    bool deadlinePassed = false;
    bool stopping = false;
    std::chrono::steady_clock::time_point deadline;
    std::thread watcher; // last: starts once the rest is ready
};

BoundedHandle::BoundedHandle(char (&errorBuffer)[CURL_ERROR_SIZE], int limitMs)
    : watch_(std::make_unique<Watch>(limitMs)), handle_(newHandle(errorBuffer))
{
    if (!handle_)
        return;
    setOption(handle_.get(), CURLOPT_OPENSOCKETFUNCTION, &Watch::open);
    setOption(handle_.get(), CURLOPT_OPENSOCKETDATA, watch_.get());
    setOption(handle_.get(), CURLOPT_CLOSESOCKETFUNCTION, &Watch::close);
    setOption(handle_.get(), CURLOPT_CLOSESOCKETDATA, watch_.get());
}

BoundedHandle::~BoundedHandle()
{
    close();
}

CURLcode BoundedHandle::perform()
{
    const CURLcode code = curlApi()->easyPerform(handle_.get());
    if (code != CURLE_OK)
        watch_->expireNow();
    return code;
}

void BoundedHandle::close(int withinMs)
{
    if (withinMs >= 0 && handle_)
        watch_->closeWithin(withinMs);
    handle_.reset();
}

bool BoundedHandle::timedOut() const
{
    return watch_->timedOut();
}

QString errorText(CURLcode code, const char* errorBuffer, const char* fallback)
{
    QString text = QString::fromUtf8(errorBuffer).trimmed();
    if (text.isEmpty() && code != CURLE_OK && curlApi())
        text = QString::fromUtf8(curlApi()->easyStrerror(code)).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(fallback);
    return text;
}

} // namespace yz::net::detail
