// Pages: one layout for page count, export, print and preview.
#include "helpers.h"
#include "office/renderer.h"

#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

// Builds k+1 paragraphs: the first is written directly and each of the k that follow is given
// PageBreak_AlwaysBefore, so every paragraph starts a new page. For k = 3 the body holds four
// labelled paragraphs on four pages, and the labels are numbered 1 to 4 through arg(i + 2).
void addPageBreaks(OfficeUnit& u, int k)
{
    QTextCursor c(u.body());
    c.insertText(QStringLiteral("第1页"));
    for (int i = 0; i < k; ++i) {
        QTextBlockFormat bf;
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.insertBlock(bf);
        c.insertText(QStringLiteral("第%1页").arg(i + 2));
    }
}

// Counts page objects by scanning the raw PDF bytes for "/Type /Page" followed by a newline,
// space, slash or '>'. Each of these endings leaves out "/Type /Pages", the page tree node,
// because an 's' follows there. Returns -1 when the file cannot be opened, so a missing printout
// never equals a real page count.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(
        pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}

// Print service that answers without any window. Both hooks send the printer's output to a PDF at
// `output` so the tests can count pages on disk. askPrinter counts its calls and returns `accept`,
// which lets a test act out a cancelled dialog. preview counts its calls and runs the paint
// callback at once.
class FakePrint : public PrintService {
public:
    QString output;
    bool accept = true;
    int asked = 0, previews = 0;
    bool askPrinter(QPrinter& p, QWidget*) override
    {
        ++asked;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(output);
        return accept;
    }
    void preview(QPrinter& p, QWidget*, const std::function<void(QPrinter*)>& paint) override
    {
        ++previews;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(output);
        paint(&p);
    }
};

// Parameterised over k, the number of forced page breaks, so each k should give k+1 pages in every
// output.
class Pages : public ::testing::TestWithParam<int> { };

TEST_P(Pages, KPageBreaksGiveKPlusOnePagesEverywhere)
{
    const int k = GetParam();
    QTemporaryDir tmp;
    OfficeUnit u(true);
    addPageBreaks(u, k);
    u.setFooterHtml(bandWithPageNumber(QStringLiteral("页")));
    OfficeDocument doc = officeGetDocumentObject(&u);
    const int n = officeGetPageCount(doc);
    EXPECT_EQ(n, k + 1);

    const QString bmp = tmp.path() + "/out.bmp";
    // Pages are stacked vertically at 100 % with no gaps, so the image is one page wide and k+1
    // pages tall; for k = 3 that is 1123 * 4 = 4492 pixels.
    ASSERT_TRUE(officeSavePagesAsPicture(doc, bmp, n, 100, false));
    QImageReader r(bmp);
    EXPECT_EQ(r.format(), "bmp");
    const QImage img = r.read();
    const QSize page = PageRenderer(u.parts()).pageSize();
    // A4 is 210 x 297 mm: 210 / 25.4 * 96 = 793.7 rounds to 794, and 297 / 25.4 * 96 = 1122.5
    // rounds to 1123.
    EXPECT_EQ(page, QSize(794, 1123)); // A4 at 96 dpi
    EXPECT_EQ(img.width(), page.width());
    EXPECT_EQ(img.height(), page.height() * (k + 1));
    // The last page is where it belongs: its rendering matches the file's bottom strip.
    const QImage last = PageRenderer(u.parts()).renderPage(k).convertToFormat(QImage::Format_RGB32);
    // The strip starts at y = page.height() * k. Both sides are converted to RGB32 so that the
    // pixel format of the read-back BMP cannot cause a mismatch.
    EXPECT_EQ(img.copy(0, page.height() * k, page.width(), page.height()).convertToFormat(QImage::Format_RGB32), last);

    auto print = std::make_shared<FakePrint>();
    print->output = tmp.path() + "/p.pdf";
    // The service is installed process-wide, which is why each test resets it to nullptr at its
    // end.
    setPrintService(print);
    officePrint(&u, true);
    EXPECT_EQ(print->asked, 1);
    EXPECT_EQ(pdfPages(print->output), k + 1);
    // Removing the print's PDF means the count below can only pass if the preview painted a file
    // of its own.
    QFile::remove(print->output);
    officePrintPreview(&u);
    EXPECT_EQ(print->previews, 1);
    EXPECT_EQ(pdfPages(print->output), k + 1);
    setPrintService(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Breaks, Pages, ::testing::Values(0, 1, 3));

// Four breaks give five pages: first a cancelled dialog, then a direct print limited to a page
// range.
TEST(Printing, CancelledDialogPrintsNothingAndChosenRangeIsHonoured)
{
    QTemporaryDir tmp;
    OfficeUnit u(false);
    addPageBreaks(u, 4);
    auto print = std::make_shared<FakePrint>();
    print->output = tmp.path() + "/p.pdf";
    print->accept = false;
    setPrintService(print);
    officePrint(&u, true);
    EXPECT_EQ(print->asked, 1);
    // With accept false, officePrint asks once and then writes nothing.
    EXPECT_FALSE(QFile::exists(print->output));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(print->output);
    // setFromTo takes an inclusive range, so pages 2 to 3 of the five give a two-page PDF.
    printer.setFromTo(2, 3);
    EXPECT_TRUE(u.printTo(printer));
    EXPECT_EQ(pdfPages(print->output), 2);
    setPrintService(nullptr);
}

TEST(Printing, ThePrintFlowOfTheNotebookLeavesTheDocumentAsItWas)
{
    // Keep the image, add a paragraph break for the print, print, load the kept image back.
    QTemporaryDir tmp;
    OfficeUnit u(true);
    addPageBreaks(u, 1);
    QTextCursor c(u.body());
    // Selects the first two characters; the edit below must keep this selection and put its break
    // after it.
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
    u.setTextCursor(c);
    // Snapshot taken before the edit; loading it back must restore both the bytes and the text
    // exactly.
    const QByteArray kept = officeGetDocumentBytes(&u);
    const QString text = u.body()->toPlainText();
    auto print = std::make_shared<FakePrint>();
    print->output = tmp.path() + "/p.pdf";
    setPrintService(print);
    officeInsertText(&u, QStringLiteral("\r\n"));
    EXPECT_NE(u.body()->toPlainText(), text);
    // The "\r\n" has become a single paragraph break after the selected two characters.
    EXPECT_TRUE(u.body()->toPlainText().startsWith(text.left(2) + QStringLiteral("\n")))
        << "selection kept, break after it";
    officePrint(&u, true);
    EXPECT_TRUE(officeLoadDocumentBytes(&u, kept));
    EXPECT_EQ(officeGetDocumentBytes(&u), kept);
    EXPECT_EQ(u.body()->toPlainText(), text);
    // The added paragraph break forces no page, so the printout keeps the two pages of the single
    // forced break.
    EXPECT_EQ(pdfPages(print->output), 2);
    setPrintService(nullptr);
}

TEST(PageExport, FormatsAndFailuresAreClean)
{
    QTemporaryDir tmp;
    OfficeUnit u(false);
    addPageBreaks(u, 1);
    // Pre-filled with "old" so the test can check that a failed export to an existing file leaves
    // it untouched.
    const QString keep = tmp.path() + "/keep.gif";
    {
        QFile f(keep);
        f.open(QIODevice::WriteOnly);
        f.write("old");
    }
    struct Case {
        QString path;
        int pages;
        bool ok;
    };
    const Case cases[] = {
        {tmp.path() + "/a.png", 2, true},
        {tmp.path() + "/b.jpg", 2, true},
        {tmp.path() + "/no-suffix", 2, true}, // written as BMP
        {tmp.path() + "/more.bmp", 99, true}, // clamped to the real count
        {keep, 2, false}, // Qt has no GIF writer
        {tmp.path() + "/c.psd", 2, false},
        {tmp.path() + "/missing/dir/d.bmp", 2, false},
        {QString(), 2, false},
        {tmp.path() + "/zero.bmp", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u.savePagesAsPicture(c.path, c.pages, 100, false), c.ok) << c.path.toStdString();
        if (c.ok) {
            const QImage img(c.path);
            // Each successful case is two A4 pages tall, including the 99-page request, which the
            // clamp cuts to the document's two pages.
            EXPECT_EQ(img.height(), 1123 * 2) << c.path.toStdString();
        } else if (!c.path.isEmpty() && c.path != keep) {
            EXPECT_FALSE(QFile::exists(c.path)) << c.path.toStdString();
        }
    }
    QFile f(keep);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    OfficeUnit closed(false);
    closed.closeDocument();
    // After closeDocument there is nothing to render, so the export fails.
    EXPECT_FALSE(closed.savePagesAsPicture(tmp.path() + "/x.bmp", 1, 100, false));
}

TEST(PageExport, AnExportTooLargeForTheFormatFailsWithoutWriting)
{
    QTemporaryDir tmp;
    OfficeUnit u(false);
    PageSetup huge = u.pageSetup();
    huge.paper = Paper::Custom;
    // At 96 dpi 2 m is about 7559 pixels, so at 400 % the page would be about 30236 pixels square.
    huge.width = huge.height = 200000; // 2 m square
    u.setPageSetup(huge);
    // Confirms the set-up was accepted, so the failures below come from the export's size and not
    // from a refused page.
    ASSERT_EQ(u.pageSetup(), huge);
    for (const char* name : {"/big.bmp", "/big.png"}) {
        EXPECT_FALSE(u.savePagesAsPicture(tmp.path() + name, 1, 400, false)) << name;
        EXPECT_FALSE(QFile::exists(tmp.path() + name)) << name;
    }
}

TEST(PageExport, HalfScaleAndGapsChangeTheSize)
{
    QTemporaryDir tmp;
    OfficeUnit u(false);
    addPageBreaks(u, 2);
    ASSERT_TRUE(u.savePagesAsPicture(tmp.path() + "/h.bmp", 3, 50, false));
    // At 50 % the A4 page becomes 794 / 2 = 397 wide and 1123 / 2 = 561.5 tall, which rounds to
    // 562 per page.
    EXPECT_EQ(QImage(tmp.path() + "/h.bmp").size(), QSize(397, 562 * 3));
    ASSERT_TRUE(u.savePagesAsPicture(tmp.path() + "/g.bmp", 3, 100, true));
    // Gaps add 16 pixels under each of the three pages: (1123 + 16) * 3 = 3417.
    EXPECT_EQ(QImage(tmp.path() + "/g.bmp").height(), (1123 + 16) * 3);
}

TEST(PageLayout, HeaderFooterWatermarkAndBackgroundAreDrawnOnEveryPage)
{
    QTemporaryDir tmp;
    OfficeUnit u(false);
    addPageBreaks(u, 1);
    u.setHeaderHtml(QStringLiteral("<p><span style=\"color:#ff0000;font-size:30pt\">■■■■</span></p>"));
    WatermarkChoice w;
    w.mark.kind = Watermark::Text;
    w.mark.text = QStringLiteral("█████");
    w.mark.color = qRgb(0, 0, 255);
    w.mark.opacity = 100;
    w.mark.angle = 0;
    ASSERT_TRUE(u.setWatermark(w));
    ASSERT_TRUE(u.setBackgroundPicture(writePicture(tmp.path(), "bg.png", QColor(0, 255, 0), {10, 10}), 1));
    const PageRenderer r(u.parts());
    for (int i = 0; i < 2; ++i) {
        const QImage page = r.renderPage(i);
        // The top 96 pixels, one inch at 96 dpi, hold the red header glyphs.
        EXPECT_GT(countColor(page.copy(0, 0, page.width(), 96), Qt::red), 200) << i;
        EXPECT_GT(countColor(page, Qt::blue), 1000) << i;
        // The green background, matched with a tolerance of 5, must cover more than half of every
        // page.
        EXPECT_GT(countColor(page, QColor(0, 255, 0), 5), page.width() * page.height() / 2) << i;
    }
}

TEST(PageLayout, PageNumberFieldsInFootersCountPages)
{
    OfficeUnit u(false);
    addPageBreaks(u, 2);
    u.setFooterHtml(bandWithPageNumber(QString()));
    const PageRenderer r(u.parts());
    // The footers of pages 1 and 3 differ (different numbers drawn there).
    const QImage p1 = r.renderPage(0), p3 = r.renderPage(2);
    // Rows 1000 to 1122 are the bottom 123 pixels of a 1123-pixel page, where the footer is drawn.
    const QRect band(0, 1000, p1.width(), 123);
    EXPECT_NE(p1.copy(band), p3.copy(band));
}

TEST(PageLayout, LandscapeA5IsWiderThanTall)
{
    OfficeUnit u(false);
    u.setPageSetup(PageSetup::forPaper(Paper::A5, true));
    const QSize s = PageRenderer(u.parts()).pageSize();
    // A5 is 148 x 210 mm; turned landscape it is 210 / 25.4 * 96 = 793.7, giving 794, by 148 /
    // 25.4 * 96 = 559.4, giving 559.
    EXPECT_EQ(s, QSize(794, 559));
    PageSetup bad = u.pageSetup();
    // A left margin this large leaves no room for the body, so setPageSetup must keep the previous
    // set-up.
    bad.marginLeft = 100000;
    u.setPageSetup(bad);
    EXPECT_EQ(u.pageSetup(), PageSetup::forPaper(Paper::A5, true)) << "a page set-up with no body is refused";
}

} // namespace

namespace {

TEST(PageLayout, PageNumberInTheBodyShowsThePageItLandsOn)
{
    OfficeUnit u(true);
    u.insertText(QStringLiteral("页码"));
    u.insertPageNumber();
    EXPECT_EQ(u.body()->toPlainText(), QStringLiteral("页码1"));
    // Two page breaks in front move the field to page 3: it prints as 3,
    // while the document itself keeps what was typed.
    QTextCursor c(u.body());
    // The cursor stays at position 0, so both new paragraphs land in front of the field's
    // paragraph.
    for (int i = 0; i < 2; ++i) {
        QTextBlockFormat bf;
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
        c.insertText(QStringLiteral("前"));
        c.insertBlock();
        // insertBlock gives the new block the current block format, so the break is set on the
        // finished previous block; this keeps it from being carried into the field's paragraph.
        QTextCursor prev = c;
        prev.movePosition(QTextCursor::PreviousBlock);
        prev.setBlockFormat(bf);
    }
    const QByteArray before = u.documentBytes();
    const PageRenderer r(u.parts());
    EXPECT_EQ(r.pageCount(), 3);
    // layoutDocument is the renderer's own copy, where the field shows the page it falls on.
    EXPECT_TRUE(r.layoutDocument()->toPlainText().endsWith(QStringLiteral("页码3")))
        << r.layoutDocument()->toPlainText().toStdString();
    EXPECT_TRUE(u.body()->toPlainText().endsWith(QStringLiteral("页码1")));
    EXPECT_EQ(u.documentBytes(), before);
}

} // namespace

namespace {

TEST(Printing, TextForThePrintGoesOnACopyAfterTheSelection)
{
    QTemporaryDir tmp;
    OfficeUnit u(true);
    addPageBreaks(u, 1);
    // With the stacks cleared, isUndoAvailable at the end shows that printing left no undo step
    // behind.
    u.body()->clearUndoRedoStacks();
    QTextCursor c(u.body());
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
    u.setTextCursor(c);
    const QByteArray before = u.documentBytes();
    auto print = std::make_shared<FakePrint>();
    print->output = tmp.path() + "/p.pdf";
    setPrintService(print);
    // Enough breaks to push the first page's text onto a page of its own: the printout has one
    // page more than the document.
    u.printWithTextAtCursor(QString(80, QLatin1Char('\n')), true);
    EXPECT_EQ(print->asked, 1);
    // The document has two pages; the eighty inserted breaks push the first page's text onto a
    // page of its own, so the printout has three.
    EXPECT_EQ(pdfPages(print->output), u.pageCount() + 1);
    EXPECT_EQ(u.documentBytes(), before);
    EXPECT_FALSE(u.body()->isUndoAvailable());
    // The selection over characters 0 to 2 is restored after the print.
    EXPECT_EQ(u.textCursor().selectionStart(), 0);
    EXPECT_EQ(u.textCursor().selectionEnd(), 2);

    // A cancelled dialog prints nothing and still changes nothing.
    QFile::remove(print->output);
    print->accept = false;
    u.printWithTextAtCursor(QStringLiteral("\r\n"), true);
    EXPECT_FALSE(QFile::exists(print->output));
    EXPECT_EQ(u.documentBytes(), before);
    setPrintService(nullptr);
}

} // namespace

namespace {

TEST(PageExport, ThreeHundredPagesStreamInBoundedMemory)
{
    QTemporaryDir tmp;
    OfficeUnit u(false);
    addPageBreaks(u, 299);
    ASSERT_EQ(u.pageCount(), 300);
    const QSize page = PageRenderer(u.parts()).pageSize();
    // 794 * 1123 * 4 * 300 / 1024 gives about 1044916 KiB, about a gigabyte as one 32-bit image.
    const qint64 wholeImageKiB = qint64(page.width()) * page.height() * 4 * 300 / 1024;
    for (const char* suffix : {"bmp", "png"}) {
        SCOPED_TRACE(suffix);
        const QString out = tmp.filePath(QStringLiteral("all.") + QLatin1String(suffix));
        restartPeakCount(); // so earlier work does not hide ours
        const qint64 before = peakResidentKiB();
        ASSERT_GT(before, 0);
        ASSERT_TRUE(u.savePagesAsPicture(out, u.pageCount(), 100, false));
        const qint64 grown = peakResidentKiB() - before;
        // A few pages' worth at most, against more than a gigabyte for the picture held whole.
        EXPECT_LT(grown, 64 * 1024) << "whole picture would be " << wholeImageKiB << " KiB";
        QImageReader r(out);
        // QImageReader::size reads only the header, so checking the size does not decode the whole
        // picture.
        EXPECT_EQ(r.size(), QSize(page.width(), page.height() * 300));
    }
}

} // namespace

namespace {

TEST(PageExport, StreamedPngHoldsTheSamePixelsAsTheBmp)
{
    QTemporaryDir tmp;
    OfficeUnit u(false);
    addPageBreaks(u, 1);
    u.setBackgroundPicture(writePicture(tmp.path(), "bg.png", QColor(200, 30, 90), {7, 5}), 1);
    // Half scale with gaps, on a page filled by a 7 x 5 background, is exported once as BMP and
    // once as PNG.
    ASSERT_TRUE(u.savePagesAsPicture(tmp.filePath("p.bmp"), 2, 50, true));
    ASSERT_TRUE(u.savePagesAsPicture(tmp.filePath("p.png"), 2, 50, true));
    const QImage bmp = QImage(tmp.filePath("p.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage png = QImage(tmp.filePath("p.png")).convertToFormat(QImage::Format_RGB32);
    // Checks that the PNG decoded at all, so a failed read cannot pass as equal to a failed BMP
    // read.
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png, bmp);
}

} // namespace
