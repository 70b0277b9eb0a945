#include "gui/detail.h"
#include "gui/window.h"

namespace yz::gui::detail {

void groupRadiosByContainer(Window&) {}

} // namespace yz::gui::detail
