#pragma once
// Network calls block the window that made them, but the window must still paint its status
// texts meanwhile: the call runs on a thread of its own while the window thread waits in a local
// loop that takes no user input (input that arrives meanwhile is delivered afterwards).
#include <functional>

namespace yz::net {

// Runs `work` off the window thread and returns when it has ended. Without an application
// object it simply runs `work` here.
void runOffWindowThread(const std::function<void()>& work);

// True while runOffWindowThread waits on this thread (windows refuse to close meanwhile).
bool waitingOffThread();

} // namespace yz::net
