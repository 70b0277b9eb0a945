#pragma once
// The computation windows the calculator's launchers open; each group lists its sources in
// its own list file (<group>.cmake beside this one).

namespace yz::calc {

// The data-configuration window.
void registerDataConfigWindow();
// The matrix window.
void registerMatrixWindow();
// The complex-number window.
void registerComplexWindow();
// The equations-and-statistics window.
void registerEquationsStatisticsWindow();
// The calculus window.
void registerCalculusWindow();
// The Fourier window.
void registerFourierWindow();
// The expression-and-curve-fitting window.
void registerExpressionFittingWindow();

} // namespace yz::calc
