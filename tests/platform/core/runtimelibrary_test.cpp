// Opening a library by its run-time name and taking its functions by name, zlib standing in for
// the libraries the notebook loads at their first use.
#include "core/runtimelibrary.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using VersionFn = const char*();

const char* notNull()
{
    return "";
}

TEST(RuntimeLibrary, OpensResolvesAndFailsAsValues)
{
    yz::replaceRuntimeLibraryForTest("libyz-test-alias.so", "libz.so.1");
    const struct {
        const char* name;
        const char* file;
        const char* symbol;
        bool loaded, resolved;
    } cases[] = {
        {"a library and its function", "libz.so.1", "zlibVersion", true, true},
        {"a function the library lacks", "libz.so.1", "curl_easy_init", true, false},
        {"a file that is not there", "libyz-test-no-such.so.1", "zlibVersion", false, false},
        {"a file replaced by another", "libyz-test-alias.so", "zlibVersion", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const yz::RuntimeLibrary lib(c.file);
        EXPECT_EQ(lib.loaded(), c.loaded);
        VersionFn* fn = &notNull;
        EXPECT_EQ(lib.resolve(c.symbol, fn), c.resolved);
        ASSERT_EQ(fn != nullptr, c.resolved);
        if (fn) {
            EXPECT_EQ(std::strncmp(fn(), "1.", 2), 0) << fn();
        }
    }
}

} // namespace
