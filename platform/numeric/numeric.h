#pragma once

// The calculator's numeric library: one include for all of it.
//
// Conventions shared by every part (each header adds its own):
//   - No part of the library links against the GUI. Texts are UTF-8
//     std::string; the only texts it writes are BigNumber texts (rules in
//     bignumber.h) and the digits and base numerals of the base conversion.
//   - Every operation leaves its operands unchanged and hands back a new
//     value, except the Fourier transforms, which work in place.
//   - Every failure is a result the caller can test, never an exception, an
//     abort or a crash: a failed BigNumber (isValid() false, text "Error"),
//     an empty Array2D, a false or 0 flag, or NaN for the two calculus
//     integrals. Outputs of a failed flagged operation are left untouched.
//   - GSL's abort-on-error handler is switched off the first time the
//     library is used (and at load time), so GSL reports by status code.
//   - Work and memory are bounded for every input the windows can pass:
//     long texts, huge exponents, large dimensions and endless step
//     sequences fail instead of running away. The bounds are the kMax...
//     constants in each header. Allocation failure is a failure result too.
//   - Arrays are 0-based here (Array2D is stored row by row); the windows'
//     1-based indices are theirs to convert.
//   - Angles are in radians everywhere.
//   - Results never hold a negative zero.
//   - Names: bigNumberFromText, bigNumberAdd, bigNumberSine, ... are the
//     members BigNumber::fromText, add, sine, ...; create, release and copy
//     are the value type's own construction, destruction and copying. The
//     complex, matrix, statistics, equation, curve-fit and expression
//     operations are free functions under their own names; the Fourier and
//     calculus operations are members of FourierEngine and CalculusEngine,
//     which a caller keeps for as long as it likes.

#include "numeric/array2d.h"
#include "numeric/bignumber.h"
#include "numeric/calculus.h"
#include "numeric/complexnumber.h"
#include "numeric/curvefit.h"
#include "numeric/equations.h"
#include "numeric/expression.h"
#include "numeric/fourier.h"
#include "numeric/matrix.h"
#include "numeric/statistics.h"
