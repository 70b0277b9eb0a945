#include "core/runtimelibrary.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace yz {

namespace {

std::mutex gReplacementsMutex;

std::map<std::string, std::string>& replacements()
{
    static std::map<std::string, std::string> map;
    return map;
}

std::string fileToOpen(const char* fileName)
{
    std::lock_guard lock(gReplacementsMutex);
    const auto it = replacements().find(fileName);
    return it == replacements().end() ? std::string(fileName) : it->second;
}

} // namespace

RuntimeLibrary::RuntimeLibrary(const char* fileName)
{
    // RTLD_NOW: a dependency that lacks a function fails the opening, not a call later on.
    // RTLD_LOCAL: the library's names stay out of the way of everyone else's.
    handle_ = dlopen(fileToOpen(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* RuntimeLibrary::symbol(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void replaceRuntimeLibraryForTest(const char* fileName, const char* replacement)
{
    std::lock_guard lock(gReplacementsMutex);
    replacements()[fileName] = replacement;
}

} // namespace yz
