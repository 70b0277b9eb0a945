#pragma once
// The calculator program: one run from the start-up window to the exit.
#include "gui/runtime.h"

namespace yz::calc {

// Fills in what every run of the calculator needs: its window type, the default message-box
// title, the program-wide values made at start and the exit clean-up. Services and hooks
// already in `opts` are kept (tests pass fakes).
void prepareCalculatorRun(yz::gui::RunOptions& opts);
// A whole run of the calculator in this process; returns the exit code (always 0).
int runCalculator(yz::gui::RunOptions opts);
// The program's entry: a run with the real services. The command line is not read.
int calculatorMain();

} // namespace yz::calc
