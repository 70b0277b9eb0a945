// The Fourier window's calculation side: FourierOps on one-column arrays, the failure rule
// (both arrays emptied), and the 2-D slots that keep each array with its counts.
#include "calculator/calcglobals.h"
#include "calculator/fourierops.h"

#include <gtest/gtest.h>

namespace yz::calc {
namespace {

TEST(FourierOps, ListsBecomeColumnsAndBackWithTheSharedNumberTexts)
{
    const DoubleArray a = columnOfTexts({QStringLiteral("2.50"), QStringLiteral("abc"), QStringLiteral("-1e3")});
    EXPECT_EQ(a.rows, 3u);
    EXPECT_EQ(a.cols, 1u);
    EXPECT_EQ(a.values, (std::vector<double>{2.5, 0.0, -1000.0}));
    EXPECT_EQ(textsOfColumn(a, 2), (QStringList{QStringLiteral("2.5"), QStringLiteral("0")}));
    EXPECT_EQ(textsOfColumn(a, 10).size(), 3); // never past the array
    EXPECT_TRUE(columnOfTexts({}).empty());
}

TEST(FourierOps, FailureEmptiesBothArrays)
{
    FourierOps ops;
    const struct {
        const char* what;
        std::vector<double> re, im;
        std::function<void(DoubleArray&, DoubleArray&)> op;
    } cases[] = {
        {"no values", {}, {1, 2}, [&](DoubleArray& r, DoubleArray& i) { fft(ops, r, i); }},
        {"no values, inverse", {}, {}, [&](DoubleArray& r, DoubleArray& i) { inverseFft(ops, r, i); }},
        {"window type 6", {1, 2}, {}, [&](DoubleArray& r, DoubleArray& i) { windowedFft(ops, r, i, 6); }},
        {"window type -1", {1, 2}, {}, [&](DoubleArray& r, DoubleArray& i) { windowedFft(ops, r, i, -1); }},
        {"interval 0", {1, 2}, {}, [&](DoubleArray& r, DoubleArray& i) { powerSpectrumPeriodogram(ops, r, i, 0.0); }},
        {"interval -1", {1, 2}, {}, [&](DoubleArray& r, DoubleArray& i) { powerSpectrumPeriodogram(ops, r, i, -1.0); }},
        {"interval 1e-7", {1, 2}, {},
            [&](DoubleArray& r, DoubleArray& i) { powerSpectrumPeriodogram(ops, r, i, 1e-7); }},
    };
    for (const auto& c : cases) {
        DoubleArray re = columnOf(c.re), im = columnOf(c.im);
        c.op(re, im);
        EXPECT_TRUE(re.empty() && re.values.empty()) << c.what;
        EXPECT_TRUE(im.empty() && im.values.empty()) << c.what;
    }
}

TEST(FourierOps, ImaginaryValuesFollowTheRealCount)
{
    FourierOps ops;
    // Fewer imaginary values count as zeros; more are dropped: n is the real count.
    DoubleArray re = columnOf({3, 1}), im;
    fft(ops, re, im);
    EXPECT_EQ(re.values, (std::vector<double>{4, 2}));
    EXPECT_EQ(im.values, (std::vector<double>{0, 0}));
    EXPECT_EQ(im.rows, 2u);

    re = columnOf({1, 1});
    im = columnOf({1, 0, 5});
    fft(ops, re, im);
    EXPECT_EQ(re.values, (std::vector<double>{2, 0}));
    EXPECT_EQ(im.values, (std::vector<double>{1, 1}));
}

TEST(FourierOps, TwoDimensionalSidesArePowersOfTwoWithinTheCap)
{
    const struct {
        double rows, cols;
        bool ok;
    } cases[] = {
        {2, 2, true},
        {4, 8, true},
        {1024, 1024, true},
        {4096, 1024, true},
        {0, 4, false},
        {1, 4, false},
        {4, 1, false},
        {3, 4, false},
        {4, 9, false},
        {-4, 4, false},
        {8192, 2, false},
        {4096, 4096, false},
        {1e300, 2, false},
        {2, 2147483648.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validFourier2DShape(c.rows, c.cols), c.ok) << c.rows << " x " << c.cols;
}

TEST(FourierOps, SlotsKeepTheCountsWithTheArray)
{
    initCalculatorGlobals();
    Fourier2DSlot re = Fourier2DSlot::real();
    ASSERT_TRUE(re.create(2, 4));
    EXPECT_EQ(globals().gFourier2DRealRows, 2);
    EXPECT_EQ(globals().gFourier2DRealCols, 4);
    EXPECT_EQ(globals().gFourier2DReal.values, std::vector<double>(8, 0.0));
    EXPECT_TRUE(re.set(1, 3, 5.0));
    EXPECT_EQ(globals().gFourier2DReal.at(1, 3), 5.0);
    for (auto [r, c] : {std::pair{2, 0}, {0, 4}, {-1, 0}, {0, -1}})
        EXPECT_FALSE(re.set(r, c, 1.0)) << r << "," << c;

    // A refused transform (shapes differ) empties both arrays and their counts follow.
    Fourier2DSlot im = Fourier2DSlot::imaginary();
    ASSERT_TRUE(im.create(4, 4));
    fft2d(*globals().gFourierOps, re.arrayForTransform(), im.arrayForTransform(), true);
    re.sync();
    im.sync();
    EXPECT_EQ(globals().gFourier2DRealRows + globals().gFourier2DRealCols + globals().gFourier2DImagRows
            + globals().gFourier2DImagCols,
        0);
    EXPECT_FALSE(re.set(0, 0, 1.0)); // nothing left to write into
    releaseCalculatorGlobals();
}

TEST(FourierOps, TwoDimensionalTransformOfASmallArray)
{
    FourierOps ops;
    DoubleArray re(2, 2), im(2, 2);
    re.values = {1, 2, 3, 4};
    fft2d(ops, re, im, true);
    EXPECT_EQ(re.values, (std::vector<double>{10, -2, -4, 0}));
    EXPECT_EQ(im.values, (std::vector<double>{0, 0, 0, 0}));
    fft2d(ops, re, im, false);
    EXPECT_EQ(re.values, (std::vector<double>{1, 2, 3, 4}));
}

} // namespace
} // namespace yz::calc
