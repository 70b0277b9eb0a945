#pragma once
// Network calls run on a thread of their own while the window thread waits in a local loop, so
// that the windows paint their status texts meanwhile. Two kinds of wait: one that blocks the
// window that made the call (input that arrives meanwhile is delivered afterwards), and one that
// leaves the program's windows usable.
#include <atomic>
#include <functional>

namespace yz::net {

// Runs `work` off the window thread and returns when it has ended; no user input is taken
// meanwhile. Without an application object it simply runs `work` here.
void runOffWindowThread(const std::function<void()>& work);

// True while runOffWindowThread waits on this thread (windows refuse to close meanwhile).
bool waitingOffThread();

// Runs `work` off the window thread and returns when it has ended, while the program's windows
// stay painted and take input: the caller must expect whatever a user can do meanwhile, its own
// window closing included. `abandon` is asked every tenth of a second; once it says true, the
// flag handed to `work` turns true so that `work` ends early (it must watch the flag), and the
// wait goes on until it has ended.
void runBesideWindows(
    const std::function<void(const std::atomic<bool>& stop)>& work, const std::function<bool()>& abandon);

} // namespace yz::net
