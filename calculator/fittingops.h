#pragma once
// The two calculation classes of the expression-and-curve-fitting window, outside the GUI:
// ExpressionIntegrator and CurveFitter, with the result texts the window shows.
#include <QString>
#include <functional>
#include <vector>

namespace yz::numeric {
struct LeastSquaresFit;
}

namespace yz::calc {

class ExpressionIntegrator {
public:
    // Nonzero when the library could integrate the expression in x from `lower` to `upper`
    // (upper first, as the window hands them over); `result` is written only then.
    int integrateExpression(
        const QString& expression, double upper, double lower, double errorBound, double& result) const;
};

// Whole numbers of the generator's range, 0..kFitRandomMax; the window draws them from the run
// time's random source so that a test can fix its seed.
inline constexpr int kFitRandomMax = 32767;
using FitRandomSource = std::function<int()>;

class CurveFitter {
public:
    explicit CurveFitter(FitRandomSource random) : random_(std::move(random)) { }

    // Each returns the text the result box shows, or "" when there is nothing to show (no x
    // value, or the library refused).
    // A polynomial fit of the x values against as many random dependent values.
    QString leastSquaresFit(const std::vector<double>& x) const;
    // The cubic coefficient table through (x, y); y is first brought to the length of x.
    QString cubicPolynomialFit(const std::vector<double>& x, std::vector<double> y) const;
    // The value at a random abscissa of the cubic table handed over all zero.
    QString cubicSplineValue(const std::vector<double>& x) const;

private:
    int draw() const;
    FitRandomSource random_;
};

// The texts, made from the values the library handed back.
QString leastSquaresResultText(const std::vector<double>& dependent, const yz::numeric::LeastSquaresFit& fit);
QString cubicPolynomialResultText(const std::vector<double>& coefficientsByRow);
QString splineResultText(double y);

} // namespace yz::calc
