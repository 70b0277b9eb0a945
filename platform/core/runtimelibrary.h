#pragma once
// A library that few runs need, opened by its run-time name the first time it is needed instead
// of at every start (the dynamic loader would otherwise load and relocate it, and everything it
// depends on, before main). Its functions are taken by name into the caller's own table.
namespace yz {

class RuntimeLibrary {
public:
    // Opens the library now, its references all bound. It is never closed: the callers keep its
    // functions, and its global state, for the rest of the process.
    explicit RuntimeLibrary(const char* fileName);

    bool loaded() const { return handle_ != nullptr; }
    // Sets fn to the library's function `name`; false (fn null) when the library is not loaded
    // or has no such function.
    template <typename Fn> bool resolve(const char* name, Fn*& fn) const
    {
        fn = reinterpret_cast<Fn*>(symbol(name));
        return fn != nullptr;
    }

private:
    void* symbol(const char* name) const;
    void* handle_ = nullptr;
};

// Tests only, before the library's first use: opening `fileName` opens `replacement` instead (a
// file that does not exist makes the library missing).
void replaceRuntimeLibraryForTest(const char* fileName, const char* replacement);

} // namespace yz
