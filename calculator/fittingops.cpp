/*
 * Carries out the fitting window's calculations through the yz::numeric library and turns their
 * results into CR LF texts. ExpressionIntegrator hands the expression over as UTF-8 bytes.
 * CurveFitter builds the library's inputs, partly from values drawn through its injected source,
 * and returns "" when there is no input or the library refuses the call. The result-text functions
 * list each value on its own line under a heading.
 */
#include "calculator/fittingops.h"

#include "core/numtext.h"
#include "numeric/curvefit.h"
#include "numeric/expression.h"

namespace yz::calc {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// One heading line, then one line per value; an empty vector leaves the heading alone.
void appendBlock(QString& out, const QString& heading, const std::vector<double>& values)
{
    out += heading + kLineEnd;
    for (double v : values)
        out += yz::numberToQText(v) + kLineEnd;
}

} // namespace

int ExpressionIntegrator::integrateExpression(
    const QString& expression, double upper, double lower, double errorBound, double& result) const
{
    // The byte array stays alive for the whole call, so the string_view into it remains valid.
    const QByteArray text = expression.toUtf8();
    return yz::numeric::expressionIntegrate(
               std::string_view(text.constData(), std::size_t(text.size())), upper, lower, errorBound, result)
        ? 1
        : 0;
}

int CurveFitter::draw() const
{
    // An empty source draws 0.
    return random_ ? random_() : 0;
}

QString CurveFitter::leastSquaresFit(const std::vector<double>& x) const
{
    const std::size_t n = x.size();
    if (n == 0)
        return QString();
    std::vector<double> dependent(n);
    for (double& d : dependent)
        d = double(draw());
    yz::numeric::LeastSquaresFit fit;
    if (!yz::numeric::curveFitLeastSquares(x, dependent, fit))
        return QString();
    return leastSquaresResultText(dependent, fit);
}

QString CurveFitter::cubicPolynomialFit(const std::vector<double>& x, std::vector<double> y) const
{
    const std::size_t n = x.size();
    if (n == 0)
        return QString();
    // Example: an x of 4 values and a y of 2 give y = {y0, y1, 0, 0}; a longer y is cut.
    y.resize(n, 0.0);
    // n rows of 4 coefficients, filled by the library.
    yz::numeric::Array2D coefficients(n, 4);
    if (!yz::numeric::curveFitCubicPolynomial(x, y, coefficients))
        return QString();
    return cubicPolynomialResultText(coefficients.values);
}

QString CurveFitter::cubicSplineValue(const std::vector<double>& x) const
{
    const std::size_t n = x.size();
    if (n == 0)
        return QString();
    // Left all zero and const, so the library only reads it.
    const yz::numeric::Array2D coefficients(n, 4);
    // The abscissa is made as a text, whole part and fraction drawn separately (12 and 345 give
    // 12.345).
    const QString whole = QString::number(draw());
    const QString fraction = QString::number(draw());
    const double abscissa = yz::textToNumber(QStringView(QString(whole + QLatin1Char('.') + fraction)));
    double y = 0.0;
    if (!yz::numeric::curveFitCubicSpline(x, coefficients, abscissa, y))
        return QString();
    return splineResultText(y);
}

QString leastSquaresResultText(const std::vector<double>& dependent, const yz::numeric::LeastSquaresFit& fit)
{
    QString out;
    appendBlock(out, QStringLiteral("相关变量观察值："), dependent);
    // Each later heading starts with CR LF, so the blocks are parted by an empty line.
    appendBlock(out, kLineEnd + QStringLiteral("多项式系数："), fit.coefficients);
    appendBlock(out, kLineEnd + QStringLiteral("y估值："), fit.estimates);
    appendBlock(out, kLineEnd + QStringLiteral("残差值："), fit.residuals);
    appendBlock(out, kLineEnd + QStringLiteral("标准误差："), {fit.standardError});
    appendBlock(out, kLineEnd + QStringLiteral("估计标准误差："), fit.coefficientErrors);
    appendBlock(out, kLineEnd + QStringLiteral("r平方值："), {fit.rSquared});
    appendBlock(out, kLineEnd + QStringLiteral("r值："), {fit.r});
    // The flag is printed with QString::number rather than numberToQText, and its line has no CR
    // LF at the end.
    out += kLineEnd + QStringLiteral("是否奇异：") + kLineEnd + QString::number(fit.singular);
    return out;
}

QString cubicPolynomialResultText(const std::vector<double>& coefficientsByRow)
{
    QString out;
    appendBlock(out, QStringLiteral("方程系数："), coefficientsByRow);
    return out;
}

QString splineResultText(double y)
{
    return QStringLiteral("y值:") + yz::numberToQText(y);
}

} // namespace yz::calc
