#pragma once
// What every libcurl user of this folder shares: the one global start, a handle that cleans up
// after itself, and the error text of a failed transfer (never empty).
#include <QString>

#include <curl/curl.h>
#include <memory>

namespace yz::net::detail {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlList = std::unique_ptr<curl_slist, SlistDeleter>;

// A fresh handle with the options every transfer here wants: no signals (transfers run on worker
// threads), never verbose (the mail's AUTH exchange must not reach any output), and the error
// buffer. Null when libcurl cannot start.
CurlHandle newHandle(char (&errorBuffer)[CURL_ERROR_SIZE]);

// The text that describes a failed transfer: libcurl's own detail when it wrote one, else the
// code's general text, else `fallback`. Never empty.
QString errorText(CURLcode code, const char* errorBuffer, const char* fallback);

} // namespace yz::net::detail
