#pragma once
// The calculus window's calculation routines, methods of the program-wide CalculusOps object.
// Every outcome is a text for the result box: a value, a refusal, or "" for a failed call.
#include "calculator/calcglobals.h"

#include <QString>
#include <vector>

namespace yz::calc {

// Refusals of integrateNumerically.
QString lowerLimitRefusal();
QString upperLimitRefusal();
QString sampleIntervalRefusal();

// Mode 1 integrates the samples between two sample indices (each must pass wholeNumberTest;
// the interval is the spacing and is not tested); any other mode integrates the engine's
// integrand between the limits over `interval` panels (the interval must pass the test; the
// samples are not used). A failed integral (an index past the samples, no samples, too many
// panels) gives "".
QString integrateNumerically(
    CalculusOps& ops, int mode, const std::vector<double>& samples, double interval, double lower, double upper);

// y at x of the engine's first-order equation from (x0, y0); "" when the initial step is below
// the minimum step by more than 1e-7 (the library is then not called) or the solver fails.
QString solveFirstOrderOde(
    CalculusOps& ops, double x0, double y0, double x, double tolerance, double initialStep, double minimumStep);

// True when v is a whole number from 0 up, allowing 1e-7 above it: 3.00000005 passes,
// 2.99999995, 1.5 and -1 fail.
bool wholeNumberTest(double v);

} // namespace yz::calc
