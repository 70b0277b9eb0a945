#pragma once
// What every libcurl user of this folder shares: the library itself, loaded with its one global
// start at the first transfer, a handle that cleans up after itself, and the error text of a
// failed transfer (never empty).
#include <QString>

#include <curl/curl.h>
#include <memory>

namespace yz::net::detail {

// The program does not link libcurl: most runs send no mail and read no page, and libcurl with
// its TLS, Kerberos, LDAP, SSH ... libraries would be loaded at every start. Its functions that
// this folder calls are taken from the library when the first transfer needs them.
struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// The first call, from any thread, loads libcurl and starts it (curl_global_init); null when it
// cannot be loaded or lacks a function, and then every transfer fails as when libcurl cannot start.
const CurlApi* curlApi();

// curl_easy_setopt on a handle of newHandle (whose library is there). libcurl reads the value from
// its variable arguments as a long, a pointer or a curl_off_t, all of one size here, and nothing
// checks it in C++: a value of another size (an int) does not compile.
template <typename T> CURLcode setOption(CURL* c, CURLoption option, T value)
{
    static_assert(sizeof(T) == sizeof(long), "pass option values as long, curl_off_t or a pointer");
    return curlApi()->easySetopt(c, option, value);
}

struct CurlDeleter {
    void operator()(CURL* c) const { curlApi()->easyCleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* l) const { curlApi()->slistFreeAll(l); }
};
using CurlList = std::unique_ptr<curl_slist, SlistDeleter>;

// A fresh handle with the options every transfer here wants: no signals (transfers run on worker
// threads), never verbose (the mail's AUTH exchange must not reach any output), and the error
// buffer. Null when libcurl cannot be loaded or cannot start.
CurlHandle newHandle(char (&errorBuffer)[CURL_ERROR_SIZE]);

// A handle whose transfer, the closing of its connection included, ends by a deadline. libcurl
// bounds a transfer by CURLOPT_TIMEOUT_MS, but closing a mail connection sends QUIT and waits for
// its answer on a clock of its own (two minutes), in curl_easy_cleanup, where no time-out of ours
// applies. So the handle opens its sockets through us, and once the deadline passes a watcher
// shuts them down: every wait on them ends at once.
class BoundedHandle {
public:
    // A fresh handle (newHandle) that must be done within `limitMs` from now.
    BoundedHandle(char (&errorBuffer)[CURL_ERROR_SIZE], int limitMs);
    // Closes the handle (close()).
    ~BoundedHandle();
    BoundedHandle(const BoundedHandle&) = delete;
    BoundedHandle& operator=(const BoundedHandle&) = delete;

    CURL* get() const { return handle_.get(); }
    explicit operator bool() const { return bool(handle_); }

    // curl_easy_perform. A failed transfer leaves a connection of no more use: it is shut down
    // at once, so closing it waits for nothing.
    CURLcode perform();
    // Cleans the handle up, closing its connection (a polite QUIT where the server still
    // answers), by the deadline at the latest, or within `withinMs` from now when that is sooner:
    // once the work is done, a server slow to say goodbye holds nobody for long.
    void close(int withinMs = -1);
    // Whether the deadline came before the transfer ended (its sockets were then shut down).
    bool timedOut() const;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_; // outlives the handle: cleaning up closes sockets through it
    CurlHandle handle_;
};

// The text that describes a failed transfer: libcurl's own detail when it wrote one, else the
// code's general text, else `fallback`. Never empty.
QString errorText(CURLcode code, const char* errorBuffer, const char* fallback);

} // namespace yz::net::detail
