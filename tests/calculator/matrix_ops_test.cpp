// MatrixOps and the MatrixText format without the window: reading, writing, and the results of
// the five operations against values worked out by hand (exact fractions for the inverses).
#include "calculator/matrixops.h"

#include "core/numtext.h"
#include "numeric/matrix.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace yz::calc {
namespace {

const MatrixOps ops;

DoubleArray array(std::size_t rows, std::size_t cols, std::vector<double> values)
{
    DoubleArray a(rows, cols);
    a.values = std::move(values);
    return a;
}

DoubleArray parse(const QString& text)
{
    DoubleArray a;
    parseMatrixText(ops, a, text);
    return a;
}

TEST(MatrixText, ReadsRowsFromLinesAndColumnsFromTheLastLine)
{
    const struct {
        const char* text;
        DoubleArray expected;
    } cases[] = {
        {"1,2\r\n3,4", array(2, 2, {1, 2, 3, 4})},
        {"7", array(1, 1, {7})},
        // Columns come from the last line: the 3 of the first line is dropped.
        {"1,2,3\r\n4,5", array(2, 2, {1, 2, 4, 5})},
        // A value missing from a shorter line reads as 0.
        {"1\r\n3,4", array(2, 2, {1, 0, 3, 4})},
        {"1,2\r\n\r\n3,4", array(3, 2, {1, 2, 0, 0, 3, 4})},
        // A value that is no number reads as 0; the shape stays.
        {"a,2\r\n3,x", array(2, 2, {0, 2, 3, 0})},
        // Empty pieces are values.
        {"1,,2", array(1, 3, {1, 0, 2})},
        {"1,2,", array(1, 3, {1, 2, 0})},
        // A final line break, a lone LF and the blank padding of the written form.
        {"1,2\r\n3,4\r\n", array(2, 2, {1, 2, 3, 4})},
        {"1,2\n3,4\n\n", array(2, 2, {1, 2, 3, 4})},
        {"-2  ,1   \r\n1.5 ,-0.5", array(2, 2, {-2, 1, 1.5, -0.5})},
        {"1e3,2.5e-1", array(1, 2, {1000, 0.25})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(MatrixText, ATextWithoutValuesLeavesTheArrayAsItWas)
{
    for (const char* text : {"", "\r\n", "\r\n\r\n", "   "}) {
        DoubleArray a = array(1, 2, {5, 6});
        parseMatrixText(ops, a, QString::fromUtf8(text));
        EXPECT_EQ(a, array(1, 2, {5, 6})) << '"' << text << '"';
    }
}

TEST(MatrixText, AGiantTextReadsAsNoMatrix)
{
    // 1000 lines of 1000 values: four times the bound.
    const QString line = QStringLiteral("1,").repeated(999) + QLatin1Char('1');
    const QString text = QStringList(1000, line).join(QStringLiteral("\r\n"));
    DoubleArray a = array(1, 1, {5});
    parseMatrixText(ops, a, text);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(addMatrices(ops, text, text), QString());
    EXPECT_EQ(transposeMatrix(ops, text), QString());
}

TEST(MatrixText, WritesPaddedValuesWithoutTrailingSeparators)
{
    const struct {
        DoubleArray m;
        const char* text;
    } cases[] = {
        {array(2, 2, {1, 22, 333, 4}), "1  ,22 \r\n333,4  "},
        {array(1, 1, {7}), "7"},
        {array(1, 3, {-1, 0.5, 10}), "-1 ,0.5,10 "},
        {array(2, 1, {1.0 / 3, -0.0}), "0.333333333333333\r\n0                "},
        {array(1, 2, {1e20, 1e-7}), "1e+20,1e-7 "},
        {DoubleArray(), ""},
        {DoubleArray(0, 3), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMatrixText(ops, c.m), QString::fromUtf8(c.text)) << c.text;
}

TEST(MatrixText, WrittenTextReadsBackAsTheSameMatrix)
{
    const DoubleArray m = array(3, 2, {1.25, -7, 1e-9, 123456789012345, 0, -0.125});
    EXPECT_EQ(parse(formatMatrixText(ops, m)), m);
}

TEST(MatrixText, WidgetLineBreaksBecomeCrLfAndBack)
{
    EXPECT_EQ(matrixTextFromWidget(QStringLiteral("1,2\n3,4")), QStringLiteral("1,2\r\n3,4"));
    EXPECT_EQ(matrixTextFromWidget(QStringLiteral("1,2\r\n3,4\r5")), QStringLiteral("1,2\r\n3,4\r\n5"));
    EXPECT_EQ(matrixTextToWidget(QStringLiteral("1,2\r\n3,4")), QStringLiteral("1,2\n3,4"));
}

// (operation, A, B) -> the exact result text. Inverses were worked out as exact fractions.
TEST(MatrixOps, ResultsMatchHandWorkedValues)
{
    enum Op { Add, Multiply, Transpose, Inverse };
    const struct {
        Op op;
        const char* a;
        const char* b;
        const char* result;
    } cases[] = {
        {Add, "1,2\r\n3,4", "10,20\r\n30,40", "11,22\r\n33,44"},
        {Add, "1.5,-2", "0.25,2", "1.75,0   "},
        {Multiply, "1,2\r\n3,4", "5,6\r\n7,8", "19,22\r\n43,50"},
        // (1 x 3) times (3 x 2)
        {Multiply, "1,2,3", "1,0\r\n0,1\r\n1,1", "4,5"},
        {Multiply, "2", "3", "6"},
        {Transpose, "1,2,3\r\n4,5,6", "", "1,4\r\n2,5\r\n3,6"},
        {Transpose, "7", "", "7"},
        // [[1,2],[3,4]]^-1 = [[-2,1],[3/2,-1/2]]
        {Inverse, "1,2\r\n3,4", "", "-2  ,1   \r\n1.5 ,-0.5"},
        // [[4,7],[2,6]]^-1 = [[3/5,-7/10],[-1/5,2/5]]
        {Inverse, "4,7\r\n2,6", "", "0.6 ,-0.7\r\n-0.2,0.4 "},
        // [[1,1],[1,-2]]^-1 = [[2/3,1/3],[1/3,-1/3]]
        {Inverse, "1,1\r\n1,-2", "", "0.666666666666667 ,0.333333333333333 \r\n0.333333333333333 ,-0.333333333333333"},
        // [[1,2,3],[0,1,4],[5,6,0]]^-1 = [[-24,18,5],[20,-15,-4],[-5,4,1]]
        {Inverse, "1,2,3\r\n0,1,4\r\n5,6,0", "", "-24,18 ,5  \r\n20 ,-15,-4 \r\n-5 ,4  ,1  "},
        // [[3,0,2],[2,0,-2],[0,1,1]]^-1 = [[1/5,1/5,0],[-1/5,3/10,1],[1/5,-3/10,0]]
        {Inverse, "3,0,2\r\n2,0,-2\r\n0,1,1", "", "0.2 ,0.2 ,0   \r\n-0.2,0.3 ,1   \r\n0.2 ,-0.3,0   "},
        {Inverse, "4", "", "0.25"},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        QString got;
        switch (c.op) {
        case Add: got = addMatrices(ops, a, b); break;
        case Multiply: got = multiplyMatrices(ops, a, b); break;
        case Transpose: got = transposeMatrix(ops, a); break;
        case Inverse: got = invertMatrix(ops, a); break;
        }
        EXPECT_EQ(got, QString::fromUtf8(c.result)) << c.a << " | " << c.b;
    }
}

// Operations that cannot give a matrix answer "": never digits that only look like a result.
TEST(MatrixOps, UnfitOperandsGiveTheEmptyResult)
{
    const QString huge = QStringLiteral("1e308,1e308\r\n1e308,1e308");
    const struct {
        const char* what;
        QString result;
    } cases[] = {
        {"sum of different shapes", addMatrices(ops, QStringLiteral("1,2"), QStringLiteral("1\r\n2"))},
        {"product with unfit inner sizes", multiplyMatrices(ops, QStringLiteral("1,2"), QStringLiteral("1,2"))},
        {"inverse of a non-square matrix", invertMatrix(ops, QStringLiteral("1,2,3\r\n4,5,6"))},
        {"inverse of an exactly singular matrix", invertMatrix(ops, QStringLiteral("1,2\r\n2,4"))},
        {"inverse of a singular 3x3", invertMatrix(ops, QStringLiteral("2,0,1\r\n1,3,2\r\n1,1,1"))},
        // LU finds no zero pivot here, only one at rounding level.
        {"inverse of a numerically singular matrix", invertMatrix(ops, QStringLiteral("1,2,3\r\n4,5,6\r\n7,8,9"))},
        {"sum that overflows", addMatrices(ops, huge, huge)},
        {"product that overflows", multiplyMatrices(ops, huge, huge)},
        {"operand past the range of a double", transposeMatrix(ops, QStringLiteral("1e999,1"))},
        {"empty first operand", addMatrices(ops, QString(), QStringLiteral("1"))},
        {"empty operands", multiplyMatrices(ops, QString(), QString())},
        {"transpose of nothing", transposeMatrix(ops, QStringLiteral("\r\n"))},
        {"scale of the empty array", scaleMatrix(ops, DoubleArray(), 2)},
        {"scale that overflows", scaleMatrix(ops, array(1, 1, {1e300}), 1e300)},
        {"scale by infinity", scaleMatrix(ops, array(1, 1, {1}), std::numeric_limits<double>::infinity())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, QString()) << c.what;
}

// Plain LU leaves errors of some units in the last place, which a 15-digit text shows
// ("-24.0000000000001"); the library's inverse must land on the doubles of the exact values.
TEST(MatrixInverse, IntegerInversesComeOutExact)
{
    const struct {
        DoubleArray a;
        DoubleArray inverse;
    } cases[] = {
        {array(3, 3, {1, 2, 3, 0, 1, 4, 5, 6, 0}), array(3, 3, {-24, 18, 5, 20, -15, -4, -5, 4, 1})},
        {array(3, 3, {2, 1, 1, 1, 3, 2, 1, 0, 0}), array(3, 3, {0, 0, 1, -2, 1, 3, 3, -1, -5})},
        {array(2, 2, {7, 3, 2, 1}), array(2, 2, {1, -3, -2, 7})},
        // [[4,3,2,1],[3,3,2,1],[2,2,2,1],[1,1,1,1]]^-1 is tridiagonal with 2 and -1
        {array(4, 4, {4, 3, 2, 1, 3, 3, 2, 1, 2, 2, 2, 1, 1, 1, 1, 1}),
            array(4, 4, {1, -1, 0, 0, -1, 2, -1, 0, 0, -1, 2, -1, 0, 0, -1, 2})},
    };
    for (const auto& c : cases) {
        double det = 0;
        EXPECT_EQ(yz::numeric::matrixInverse(c.a, &det), c.inverse);
        EXPECT_NE(det, 0);
    }
}

// det(A) past the range of a double says nothing about the inverse.
TEST(MatrixInverse, AnOverflowingDeterminantDoesNotStopTheInverse)
{
    const std::size_t n = 400;
    DoubleArray tens(n, n);
    for (std::size_t i = 0; i < n; ++i)
        tens.at(i, i) = 10; // det = 1e400
    double det = 0;
    const DoubleArray inverse = yz::numeric::matrixInverse(tens, &det);
    ASSERT_EQ(inverse.rows, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            ASSERT_EQ(inverse.at(i, j), i == j ? 0.1 : 0.0) << i << ',' << j;
    EXPECT_TRUE(std::isinf(det));
    EXPECT_EQ(
        invertMatrix(ops, QStringLiteral("1e200,0\r\n0,2e200")), QStringLiteral("1e-200,0     \r\n0     ,5e-201"));
}

TEST(MatrixOps, ScaleMultipliesEveryElement)
{
    EXPECT_EQ(
        scaleMatrix(ops, array(2, 3, {1, 2, 3, 4, 5, 6}), -0.5), QStringLiteral("-0.5,-1  ,-1.5\r\n-2  ,-2.5,-3  "));
    EXPECT_EQ(scaleMatrix(ops, array(1, 2, {1, -2}), 0), QStringLiteral("0,0"));
}

} // namespace
} // namespace yz::calc
