#pragma once
// Internal to the run time.

namespace yz::gui {
class Window;
}

namespace yz::gui::detail {

// Radios exclude each other only within the container (group box or client area) they sit in.
void groupRadiosByContainer(Window& w);

// How many handlers are running right now (closed windows are freed only when none is).
int& handlerDepth();

struct HandlerScope {
    HandlerScope() { ++handlerDepth(); }
    ~HandlerScope() { --handlerDepth(); }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

} // namespace yz::gui::detail
