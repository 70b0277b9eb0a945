// The HTML parts of a document (a version 1 body, the header and the footer) are held to the
// layout budget by what their tags tell, before Qt imports them: the largest of each costly
// shape loads, counts its pages and draws its first page; one step larger, and the crafted
// sizes that took Qt's import minutes and a gigabyte, are refused as damaged and read back byte
// for byte. The editor never makes a header or footer the reader would refuse.
#include "helpers.h"
#include "office/html_cost.h"
#include "office/renderer.h"

#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

void expectRefused(const QByteArray& image)
{
    OfficeUnit u(true);
    EXPECT_FALSE(u.loadDocumentBytes(image));
    EXPECT_TRUE(u.body()->toPlainText().isEmpty());
    EXPECT_TRUE(u.headerHtml().isEmpty());
    EXPECT_EQ(u.pageCount(), 1);
    EXPECT_EQ(u.documentBytes(), image);
}

class LargestHtmlPart : public ::testing::TestWithParam<HtmlShape> { };

TEST_P(LargestHtmlPart, LoadsPagesAndDrawsAndOneStepMoreIsRefused)
{
    const QByteArray largest = GetParam().image(0);
    OfficeUnit u(true);
    ASSERT_TRUE(u.loadDocumentBytes(largest));
    EXPECT_GE(u.pageCount(), 1);
    const PageRenderer r(u.parts());
    const QImage first = r.renderPage(0);
    EXPECT_LT(countColor(first, Qt::white, 0), first.width() * first.height()); // something drawn
    EXPECT_EQ(u.documentBytes(), largest);
    // What Qt built of them is within the budgets as well.
    EXPECT_TRUE(layoutCost(u.body()).affordable());
    qint64 bands = 0;
    for (const QString& band : {u.headerHtml(), u.footerHtml()}) {
        OfficeTextDocument d(u.store());
        d.setHtml(band);
        bands += layoutCost(&d).work();
    }
    EXPECT_LE(bands, kMaxBandWork);

    expectRefused(GetParam().image(1));
}

INSTANTIATE_TEST_SUITE_P(Limits, LargestHtmlPart, ::testing::ValuesIn(largestHtmlShapes()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlParts, CraftedSizesThatTookMinutesToImportAreRefused)
{
    expectRefused(version1Image(htmlTable(1000, 1000, 0)));
    expectRefused(version1Image(htmlList(200000)));
    expectRefused(imageWithBands(htmlList(20000), {}));
}

// ---- the count against what Qt builds --------------------------------------------------

// Documents in every costly shape, as the editor or a paste makes them.
const std::function<void(QTextCursor&)> kDocuments[] = {
    [](QTextCursor& c) {
        c.insertText(QStringLiteral("前"));
        QTextTable* t = c.insertTable(4, 3);
        t->mergeCells(0, 0, 2, 2);
        t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("并\n两段"));
        QTextCursor in = t->cellAt(3, 1).firstCursorPosition();
        in.insertText(QStringLiteral("外"));
        QTextTable* inner = in.insertTable(2, 2);
        inner->cellAt(1, 1).firstCursorPosition().insertTable(1, 2);
    },
    [](QTextCursor& c) {
        QTextListFormat decimal;
        decimal.setStyle(QTextListFormat::ListDecimal);
        c.insertList(decimal);
        c.insertText(QStringLiteral("一\n二\n三"));
        QTextListFormat inner;
        inner.setStyle(QTextListFormat::ListDisc);
        inner.setIndent(2);
        c.insertList(inner);
        c.insertText(QStringLiteral("甲\n乙"));
        QTextTable* t = c.insertTable(2, 2);
        t->cellAt(0, 1).firstCursorPosition().insertList(decimal);
    },
    [](QTextCursor& c) {
        QTextFrameFormat ff;
        ff.setBorder(1);
        for (int i = 0; i < 5; ++i) {
            c.insertFrame(ff);
            c.insertText(QStringLiteral("框 %1").arg(i));
            c.movePosition(QTextCursor::End);
        }
        c.insertImage(QStringLiteral("x.png"));
        c.insertHtml(QStringLiteral("<hr/><pre>  a\n\n b</pre><table><tr><td colspan=3 rowspan=2>宽</td></tr>"
                                    "<tr><td><ul><li>一<li>二</ul></td></tr></table>"));
    },
};

TEST(HtmlParts, TheCountOfWhatQtWritesIsNeverBelowWhatItBuildsAndCloseToIt)
{
    for (const auto& build : kDocuments) {
        OfficeTextDocument doc(std::make_shared<ResourceStore>());
        QTextCursor c(&doc);
        build(c);
        const QString html = doc.toHtml();
        OfficeTextDocument imported(doc.store());
        imported.setHtml(html);
        const LayoutCost built = layoutCost(&imported);
        const LayoutCost counted = htmlLayoutCost(html, kMaxLayoutWork);
        EXPECT_EQ(counted.frames, built.frames);
        EXPECT_EQ(counted.listSquares, built.listSquares);
        EXPECT_GE(counted.tableWork, built.tableWork);
        EXPECT_LE(counted.tableWork, built.tableWork + 16) << html.toStdString(); // a few characters
    }
}

// ---- the editor ------------------------------------------------------------------------

TEST(HtmlParts, TheEditorKeepsOnlyTheTextOfABandPastWhatTheBudgetLeavesIt)
{
    OfficeUnit u(false);
    u.setHeaderHtml(htmlList(1000)); // the whole of the bands' budget
    EXPECT_TRUE(u.headerHtml().contains(QLatin1String("<li")));
    u.setFooterHtml(htmlList(10)); // nothing left for it
    EXPECT_FALSE(u.footerHtml().contains(QLatin1String("<li")));
    EXPECT_TRUE(u.footerHtml().contains(QLatin1String("item")));
    OfficeUnit again(false);
    EXPECT_TRUE(again.loadDocumentBytes(u.documentBytes()));
    EXPECT_EQ(again.footerHtml(), u.footerHtml());

    u.setFooterHtml({});
    u.setHeaderHtml(htmlList(1001));
    EXPECT_FALSE(u.headerHtml().contains(QLatin1String("<li")));
    EXPECT_TRUE(again.loadDocumentBytes(u.documentBytes()));
}

} // namespace
