// Heavy pictures: pictures are decoded at the size they are drawn, when first drawn, so a
// document of large pictures shown small loads, pages and draws its first page in bounded
// memory; the reader refuses a set of pictures that would take more than the budget decoded
// at the sizes they are shown, and the editor never makes one. Print and export still draw a
// picture at their own resolution.
#include "helpers.h"
#include "office/codec.h"
#include "office/renderer.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

constexpr qint64 kOneGb = 1024ll * 1024 * 1024;

const QSize kLarge(8000, 8000);

// One 8000 x 8000 picture per process: red on the left, blue on the right.
const QByteArray& large()
{
    static const QByteArray bytes = largePicture(kLarge, Qt::red, Qt::blue);
    return bytes;
}

QList<ShownPicture> copies(const QByteArray& bytes, int n, QSize shown)
{
    QList<ShownPicture> out;
    for (int i = 0; i < n; ++i)
        out.append({distinctCopy(bytes, i), shown});
    return out;
}

// Load, page count and the first page drawn, as opening, printing and exporting start.
QImage openAndDrawFirstPage(OfficeUnit& u, const QByteArray& image)
{
    EXPECT_TRUE(u.loadDocumentBytes(image));
    EXPECT_GE(u.pageCount(), 1);
    return PageRenderer(u.parts()).renderPage(0);
}

TEST(HeavyPictures, FifteenLargePicturesShownSmallOpenInBoundedMemory)
{
    const QByteArray image = picturesImage(copies(large(), 15, {20, 20}));
    restartPeakCount();
    OfficeUnit u(true);
    const QImage first = openAndDrawFirstPage(u, image);
    EXPECT_LT(peakResidentKiB() * 1024, kOneGb);
    EXPECT_EQ(u.pageCount(), 1);
    // Every picture is drawn whole: half red, half blue.
    EXPECT_NEAR(countColor(first, Qt::red, 60), 15 * 200, 15 * 20);
    EXPECT_NEAR(countColor(first, Qt::blue, 60), 15 * 200, 15 * 20);
    // The editor shows them the same way.
    u.view()->resize(900, 700);
    const QImage shown = u.view()->grab().toImage();
    EXPECT_NEAR(countColor(shown, Qt::red, 60), 15 * 200, 15 * 20);
    EXPECT_LT(peakResidentKiB() * 1024, kOneGb);
    EXPECT_EQ(u.documentBytes(), image);
}

// Far apart, one colour each side of a sharp edge: drawn from a decode at the device's
// resolution, the edge stays sharp; a small decode stretched would blur it over several pixels.
int blurredAcrossTheEdge(const QImage& page, int y)
{
    int n = 0;
    for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        const bool red = c.red() > 200 && c.blue() < 60 && c.green() < 60;
        const bool blue = c.blue() > 200 && c.red() < 60 && c.green() < 60;
        const bool white = c.red() > 230 && c.green() > 230 && c.blue() > 230;
        n += red || blue || white ? 0 : 1;
    }
    return n;
}

TEST(HeavyPictures, PrintAndExportDrawPicturesAtTheirOwnResolution)
{
    const QByteArray pic = largePicture({2000, 2000}, Qt::red, Qt::blue);
    const QByteArray image = picturesImage({{pic, {40, 40}}});
    OfficeUnit u(false);
    ASSERT_TRUE(u.loadDocumentBytes(image));

    // The BMP export at 400 %: the picture is 160 pixels wide and its edge one pixel.
    QTemporaryDir tmp;
    const QString bmp = tmp.path() + "/p.bmp";
    ASSERT_TRUE(u.savePagesAsPicture(bmp, 1, 400, false));
    const QImage page(bmp);
    ASSERT_FALSE(page.isNull());
    const QRect body = PageRenderer(u.parts()).bodyRect().toRect();
    const int y = body.top() * 4 + 80; // through the middle of the picture
    EXPECT_NEAR(countColor(page.copy(0, y, page.width(), 1), Qt::red, 60), 80, 4);
    EXPECT_LE(blurredAcrossTheEdge(page, y), 2);

    // Printed at 1200 dpi, the picture goes to the printer at 500 x 500 pixels: its size on
    // paper at the printer's resolution, neither its 2000 x 2000 nor a 40 x 40 thumbnail.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.path() + "/p.pdf");
    ASSERT_EQ(printer.resolution(), 1200);
    ASSERT_TRUE(u.printTo(printer));
    QFile f(printer.outputFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.contains("/Width 500")) << "picture not printed at 500 pixels";
    EXPECT_TRUE(pdf.contains("/Height 500"));
    EXPECT_FALSE(pdf.contains("/Width 2000"));
}

TEST(HeavyPictures, TheStoreKeepsNoMoreDecodedThanItsCache)
{
    // Five pictures of 64 MB decoded: the fifth takes the place of one before it.
    const QByteArray pic = largePicture({4096, 4096}, Qt::green, Qt::yellow);
    ResourceStore store;
    QStringList names;
    for (int i = 0; i < 5; ++i)
        names << store.add(distinctCopy(pic, i));
    const QSize whole(4096, 4096);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(store.picture(names[i], whole).size(), whole);
    EXPECT_EQ(store.decodedBytes(), ResourceStore::kMaxDecodedBytes);
    EXPECT_EQ(store.picture(names[4], whole).size(), whole);
    EXPECT_EQ(store.decodedBytes(), ResourceStore::kMaxDecodedBytes);
    // A small decode of a large picture is its own entry, and never larger than the picture.
    EXPECT_EQ(store.picture(names[1], {20, 10}).size(), QSize(20, 10));
    EXPECT_EQ(store.picture(names[1], {9000, 100}).size(), QSize(4096, 100));
    EXPECT_LE(store.decodedBytes(), ResourceStore::kMaxDecodedBytes);
}

// ---- the reader's bound, and one step past it -----------------------------------------

struct PictureSet {
    const char* name;
    std::function<QList<ShownPicture>(int step)> pictures; // step 0: the largest accepted
};

// Pictures whose own pixels pass a billion are refused whatever size they are shown at.
QList<ShownPicture> manyLargePicturesShownSmall(int step)
{
    return copies(large(), 15 + step, {20, 20});
}

const PictureSet kSets[] = {
    {"one_source_at_many_sizes", oneSourceAtManySizes},
    {"largest_picture_at_its_size", largestPictureAtItsSize},
    {"many_large_pictures_shown_small", manyLargePicturesShownSmall},
};

class LargestPictureSet : public ::testing::TestWithParam<PictureSet> { };

TEST_P(LargestPictureSet, OpensInBoundedMemoryAndOneStepMoreIsRefused)
{
    const QByteArray largest = picturesImage(GetParam().pictures(0));
    restartPeakCount();
    {
        OfficeUnit u(true);
        const QImage first = openAndDrawFirstPage(u, largest);
        EXPECT_LT(countColor(first, Qt::white, 0), first.width() * first.height()); // something drawn
        EXPECT_EQ(u.documentBytes(), largest);
    }
    EXPECT_LT(peakResidentKiB() * 1024, kOneGb);

    // One step larger: a damaged document, as a foreign image is.
    const QByteArray past = picturesImage(GetParam().pictures(1));
    OfficeUnit v(true);
    EXPECT_FALSE(v.loadDocumentBytes(past));
    EXPECT_TRUE(v.body()->toPlainText().isEmpty());
    EXPECT_EQ(v.pageCount(), 1);
    EXPECT_EQ(v.documentBytes(), past);
    EXPECT_LT(peakResidentKiB() * 1024, kOneGb);
}

INSTANTIATE_TEST_SUITE_P(Limits, LargestPictureSet, ::testing::ValuesIn(kSets),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the editor stays within it ---------------------------------------------------------

TEST(EditorWithinPictureBudget, DeclinesAPicturePastTheBudget)
{
    // On a 2 m square sheet a picture fills 7318 x 7318 pixels: 214 MB decoded, so the budget
    // takes one such picture and not two.
    OfficeUnit u(false);
    PageSetup huge = u.pageSetup();
    huge.paper = Paper::Custom;
    huge.width = huge.height = 200000;
    u.setPageSetup(huge);
    const QByteArray first = distinctCopy(large(), 1), second = distinctCopy(large(), 2);
    ASSERT_TRUE(u.insertPictureBytes(first));
    const int chars = u.body()->characterCount();
    EXPECT_FALSE(u.insertPictureBytes(second));
    EXPECT_EQ(u.body()->characterCount(), chars);
    // The same picture at the same size again costs nothing more.
    EXPECT_TRUE(u.insertPictureBytes(first));

    OfficeUnit again(false);
    EXPECT_TRUE(again.loadDocumentBytes(u.documentBytes()));
}

} // namespace
