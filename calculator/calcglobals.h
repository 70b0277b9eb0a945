#pragma once
// The calculator's program-wide values and calculation objects. They live from the start of a
// run to its exit clean-up; every window of the calculator reads and writes them here.
#include "numeric/array2d.h"

#include <QString>
#include <memory>

namespace yz::calc {

// The calculation objects of the computation windows. The windows that use them give them
// their methods; until then they are plain holders.
struct MatrixOps { };
struct ComplexOps { };
// These two keep a numeric engine handle for their whole life, created holding 0.
struct FourierOps {
    long long engineCell = 0;
};
struct CalculusOps {
    long long engineCell = 0;
};

using DoubleArray = yz::numeric::Array2D;

struct CalculatorGlobals {
    // Entry state of the calculator window.
    int gEntryInProgress = 0;
    QString gLeftOperand;
    QString gPendingOperator;
    QString gRightOperand;
    int gCurrentBase = 10;
    // Settings as read from the settings file: texts, made numbers only where used.
    QString gPrecision;
    QString gDecimalPlaces;

    std::unique_ptr<MatrixOps> gMatrixOps;
    std::unique_ptr<ComplexOps> gComplexOps;
    std::unique_ptr<FourierOps> gFourierOps;
    std::unique_ptr<CalculusOps> gCalculusOps;

    DoubleArray gScalarMatrix, gStatMatrix, gFourierReal, gFourierImag, gFourier2DReal, gFourier2DImag;
    QString gMatrix1Text, gMatrix2Text, gFourierOperation;
    int gScalarRows = 0, gScalarCols = 0, gStatRows = 0, gStatCols = 0;
    int gFourier2DRealRows = 0, gFourier2DRealCols = 0, gFourier2DImagRows = 0, gFourier2DImagCols = 0;
    int gAngleInDegrees = 0;
    int gEquationFirstListActive = 0, gFitXListActive = 0, gFitTwoListLayout = 0;
};

// The values of the current run. Always usable: outside a run it holds start values.
CalculatorGlobals& globals();

// Creates the four calculation objects and the six empty arrays; every other value goes back
// to its start value (a second run in the same process starts clean). Returns 0.
int initCalculatorGlobals();
// The exit clean-up: releases everything initCalculatorGlobals made.
void releaseCalculatorGlobals();

} // namespace yz::calc
