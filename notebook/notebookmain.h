#pragma once
// The start of the notebook program.
#include "gui/runtime.h"

namespace yz::notebook {

// One whole run of the program; returns its exit code (0 however it ends). Empty service slots
// of `options` get the real forms; tests pass fakes and hooks.
int notebookMain(gui::RunOptions options = {});

}  // namespace yz::notebook
