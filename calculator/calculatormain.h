#pragma once
// The calculator program: one run from the start-up window to the exit.
#include "gui/runtime.h"

namespace yz::calc {

// A whole run of the calculator in this process; returns the exit code (0). Services and hooks
// given in `opts` are kept (tests pass fakes); the rest is filled in here.
int runCalculator(yz::gui::RunOptions opts);
// The program's entry: a run with the real services. The command line is not read.
int calculatorMain();

}  // namespace yz::calc
