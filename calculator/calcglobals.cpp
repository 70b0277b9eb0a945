/*
 * Holds one CalculatorGlobals per process in a function-local static, created on first use.
 * initCalculatorGlobals resets it and creates the four calculation objects;
 * releaseCalculatorGlobals puts it back to start values.
 */
#include "calculator/calcglobals.h"

namespace yz::calc {

namespace {
CalculatorGlobals& storage()
{
    static CalculatorGlobals g;
    return g;
}
} // namespace

CalculatorGlobals& globals()
{
    return storage();
}

int initCalculatorGlobals()
{
    CalculatorGlobals& g = storage();
    // Assigning a fresh object first frees whatever an earlier run left behind.
    g = CalculatorGlobals();
    g.gMatrixOps = std::make_unique<MatrixOps>();
    g.gComplexOps = std::make_unique<ComplexOps>();
    g.gFourierOps = std::make_unique<FourierOps>();
    g.gCalculusOps = std::make_unique<CalculusOps>();
    return 0;
}

void releaseCalculatorGlobals()
{
    storage() = CalculatorGlobals();
}

} // namespace yz::calc
