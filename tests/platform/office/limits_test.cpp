// The largest bodies the reader accepts, in each shape that costs more to lay out than its
// pages: every one loads into an editor, counts its pages and draws its first page (in about a
// second each; not timed here), and the same shape one step larger is refused as damaged.
// The editor never makes a document the reader would refuse.
#include "bodywriter.h"
#include "helpers.h"
#include "office/body_codec.h"
#include "office/codec.h"
#include "office/layout_cost.h"
#include "office/renderer.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

// The cost model of the reader (layout_cost.h).
constexpr qint64 kBudget = kMaxLayoutWork;
constexpr qint64 kCell = kCellWork;
constexpr qint64 kFrames = kFrameShare;
constexpr qint64 kList = kListShare;

qint64 weight(int depth)
{
    return depthWeight(depth);
}

struct Formats {
    int root, block, chr, table, frame, list;
};

Formats standardFormats(BodyWriter& b)
{
    Formats f;
    f.root = b.format(QTextFormat::FrameFormat);
    f.block = b.format(QTextFormat::BlockFormat);
    f.chr = b.format(QTextFormat::CharFormat);
    f.table = b.format(QTextFormat::FrameFormat, {{QTextFormat::ObjectType, intValue(QTextFormat::TableObject)}});
    f.frame = b.format(QTextFormat::FrameFormat);
    f.list = b.format(QTextFormat::ListFormat, {{QTextFormat::ListStyle, intValue(QTextListFormat::ListDecimal)}});
    return f;
}

void block(BodyWriter& b, const Formats& f, bool first, quint32 list = 0)
{
    b.steps.u8(first ? SetBlock : NewBlock);
    b.steps.u32(quint32(f.block));
    b.steps.u32(first ? kKeep : quint32(f.chr));
    b.steps.u32(list);
}

void text(BodyWriter& b, const Formats& f, QString& all, int n)
{
    if (n == 0)
        return;
    b.steps.u8(Text);
    b.steps.u32(quint32(f.chr));
    b.steps.u32(quint32(n));
    all += QString(n, QLatin1Char('a'));
}

// `depth` tables of rows x columns, each in the first cell of the one before, with `chars`
// letters in the first cell of the innermost.
QByteArray nestedTables(int depth, quint32 rows, quint32 columns, int chars)
{
    BodyWriter b;
    const Formats f = standardFormats(b);
    QString all;
    block(b, f, true);
    std::function<void(int)> table = [&](int level) {
        b.steps.u8(Table);
        b.steps.u32(quint32(f.table));
        b.steps.u32(rows);
        b.steps.u32(columns);
        for (quint32 r = 0; r < rows; ++r)
            for (quint32 c = 0; c < columns; ++c) {
                b.steps.u8(Cell);
                for (quint32 v : {r, c, 1u, 1u})
                    b.steps.u32(v);
                b.steps.u32(quint32(f.chr));
                block(b, f, true);
                if (r == 0 && c == 0 && level < depth) {
                    table(level + 1);
                    block(b, f, true);
                } else if (r == 0 && c == 0) {
                    text(b, f, all, chars);
                }
            }
        b.steps.u8(EndFrame);
    };
    table(1);
    block(b, f, true);
    b.steps.u8(End);
    return b.finish(all, quint32(f.root));
}

// The letters that fill nestedTables(depth, rows, columns, .) up to the budget.
int lettersToTheBudget(int depth, qint64 rows, qint64 columns)
{
    qint64 work = 0;
    for (int d = 1; d <= depth; ++d)
        work += rows * columns * (kCell + 1) * weight(d) + (d < depth ? weight(d) : 0);
    return int((kBudget - work) / weight(depth));
}

QByteArray frames(int n)
{
    BodyWriter b;
    const Formats f = standardFormats(b);
    QString all;
    block(b, f, true);
    for (int i = 0; i < n; ++i) {
        b.steps.u8(Frame);
        b.steps.u32(quint32(f.frame));
        block(b, f, true);
        text(b, f, all, 1);
        b.steps.u8(EndFrame);
        block(b, f, true);
    }
    b.steps.u8(End);
    return b.finish(all, quint32(f.root));
}

QByteArray list(int items)
{
    BodyWriter b;
    const Formats f = standardFormats(b);
    QString all;
    block(b, f, true);
    for (int i = 0; i < items; ++i) {
        block(b, f, false, 1);
        text(b, f, all, 4);
    }
    b.steps.u8(End);
    return b.finish(all, quint32(f.root), {quint32(f.list)});
}

int largestList()
{
    int n = 0;
    while (qint64(n + 1) * (n + 1) / kList <= kBudget)
        ++n;
    return n;
}

int largestFrames()
{
    int n = 0;
    while (qint64(n + 1) * (n + 1) / kFrames <= kBudget)
        ++n;
    return n;
}

struct Shape {
    const char* name;
    std::function<QByteArray(int step)> body; // step 0: the largest accepted, 1: one step larger
};

const Shape kShapes[] = {
    {"cells_of_one_table", [](int step) { return nestedTables(1, 240, 63, lettersToTheBudget(1, 240, 63) + step); }},
    {"letters_in_one_cell", [](int step) { return nestedTables(1, 1, 1, lettersToTheBudget(1, 1, 1) + step); }},
    {"tables_nested_six_deep", [](int step) { return nestedTables(6, 10, 10, lettersToTheBudget(6, 10, 10) + step); }},
    {"frames", [](int step) { return frames(largestFrames() + step); }},
    {"one_long_list", [](int step) { return list(largestList() + step); }},
};

class LargestBody : public ::testing::TestWithParam<Shape> { };

TEST_P(LargestBody, LoadsPagesAndDrawsAndOneStepMoreIsRefused)
{
    DocImage img;
    img.body = GetParam().body(0);
    const QByteArray largest = serializeImage(img);
    OfficeUnit u(true);
    ASSERT_TRUE(u.loadDocumentBytes(largest));
    EXPECT_FALSE(u.body()->isEmpty());
    const int pages = u.pageCount();
    EXPECT_GE(pages, 1);
    const PageRenderer r(u.parts());
    EXPECT_EQ(r.pageCount(), pages);
    const QImage first = r.renderPage(0);
    EXPECT_LT(countColor(first, Qt::white, 0), first.width() * first.height()); // something drawn
    EXPECT_EQ(u.documentBytes(), largest);
    // The editor counts the same work as the reader: at most a letter of the innermost table short.
    EXPECT_LE(layoutCost(u.body()).work(), kBudget);
    EXPECT_GT(layoutCost(u.body()).work(), kBudget - weight(6));

    // One step larger: a damaged document, as a foreign image is.
    img.body = GetParam().body(1);
    const QByteArray past = serializeImage(img);
    OfficeUnit v(true);
    EXPECT_FALSE(v.loadDocumentBytes(past));
    EXPECT_TRUE(v.body()->toPlainText().isEmpty());
    EXPECT_EQ(v.pageCount(), 1);
    EXPECT_EQ(v.documentBytes(), past);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LargestBody, ::testing::ValuesIn(kShapes), [](const auto& info) { return std::string(info.param.name); });

TEST(LargestBody, EarlierImagesMeetTheSameLimits)
{
    // The body of a version 1 image is HTML; a list of it is held to the same budget.
    const int n = largestList();
    for (int items : {n, n + 1}) {
        QString html = QStringLiteral("<ol>");
        for (int i = 0; i < items; ++i)
            html += QStringLiteral("<li>item</li>");
        DocImage img;
        img.bodyHtml = html + QStringLiteral("</ol>");
        OfficeUnit u(false);
        EXPECT_EQ(u.loadDocumentBytes(serializeImage(img)), items == n) << items;
    }
}

// ---- the editor stays within them ------------------------------------------------------

QTextCursor inFirstCell(OfficeUnit& u, int table)
{
    QTextCursor c(u.body());
    int seen = 0;
    for (QTextFrame* f : u.body()->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f); t && seen++ == table)
            c = t->cellAt(0, 0).firstCursorPosition();
    return c;
}

int tables(const OfficeUnit& u)
{
    int n = 0;
    for (QTextFrame* f : u.body()->rootFrame()->childFrames())
        n += qobject_cast<QTextTable*>(f) ? 1 : 0;
    return n;
}

void expectReloads(OfficeUnit& u)
{
    OfficeUnit again(false);
    EXPECT_TRUE(again.loadDocumentBytes(u.documentBytes()));
}

TEST(EditorWithinLimits, DeclinesTablesRowsAndColumnsPastTheBudget)
{
    OfficeUnit u(false);
    const TableSpec big{100, 63, 1, 2, 100};
    ASSERT_TRUE(u.insertTable(big)); // 207,900 each
    u.setTextCursor(QTextCursor(u.body()));
    ASSERT_TRUE(u.insertTable(big));
    u.setTextCursor(QTextCursor(u.body()));
    EXPECT_FALSE(u.insertTable(big));
    EXPECT_EQ(tables(u), 2);

    // 84,200 left: a row of 63 cells costs 2,079, then a column of 140 cells 4,620.
    u.setTextCursor(inFirstCell(u, 0));
    int rows = 0;
    while (rows < 1000 && u.tableInsertRow(2))
        ++rows;
    EXPECT_EQ(rows, 84200 / 2079);
    EXPECT_FALSE(u.tableInsertColumn(2));
    expectReloads(u);
}

TEST(EditorWithinLimits, APastePastTheBudgetGoesInAsText)
{
    OfficeUnit source(false);
    ASSERT_TRUE(source.insertTable({100, 63, 1, 2, 100}));
    source.selectAll();
    std::unique_ptr<QMimeData> mime(source.mimeForSelection());

    OfficeUnit u(false);
    for (int i = 0; i < 3; ++i) {
        u.setTextCursor(QTextCursor(u.body()));
        u.insertMime(mime.get());
    }
    EXPECT_EQ(tables(u), 2); // the third as tab-separated text
    EXPECT_GT(u.body()->blockCount(), 2 * 6300 + 100);
    expectReloads(u);

    // Inside a cell, text that would pass the budget is not pasted at all.
    QMimeData plain;
    plain.setText(QString(100000, QLatin1Char('a')));
    u.setTextCursor(inFirstCell(u, 0));
    const int before = u.body()->characterCount();
    u.insertMime(&plain);
    EXPECT_EQ(u.body()->characterCount(), before);
    expectReloads(u);
}

} // namespace
