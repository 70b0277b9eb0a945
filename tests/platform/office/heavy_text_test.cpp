// Page-number fields over a long document and words too long for any line, at the sizes users
// reach: each loads into an editor, counts its pages and draws its first page (within two seconds
// in a release build, see office_bench; not timed here), reads back byte for byte, and prints,
// previews and exports what the document holds.
#include "heavy_shapes.h"
#include "helpers.h"
#include "office/renderer.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

// ---- page-number fields --------------------------------------------------------------

struct Field {
    int position;
    QString text;
    int page; // 1-based, where the laid-out copy puts it
};

QList<Field> pageFields(const PageRenderer& r)
{
    QList<Field> out;
    const QTextDocument* d = r.layoutDocument();
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().anchorHref() == QLatin1String(kPageFieldHref))
                out.append({f.position(), f.text(), r.pageOfPosition(f.position()) + 1});
        }
    return out;
}

TEST(PageFields, OnePerPageEachShowsThePageItLandsOn)
{
    // 300 fields with 3,300 characters of text between them fill about 290 pages. Each field was
    // copied from the first page and shows "1" in the document.
    const QByteArray image = pageFieldsImage(300, 3300);
    OfficeUnit u(true);
    ASSERT_TRUE(u.loadDocumentBytes(image));
    const int pages = u.pageCount();
    EXPECT_GT(pages, 250);
    const PageRenderer r(u.parts());
    EXPECT_EQ(r.pageCount(), pages);
    const QList<Field> fields = pageFields(r);
    ASSERT_EQ(fields.size(), 300);
    for (const Field& f : fields)
        EXPECT_EQ(f.text, QString::number(f.page)) << f.position;
    EXPECT_EQ(fields.last().page, pages);
    EXPECT_EQ(u.documentBytes(), image);
    EXPECT_TRUE(u.body()->toPlainText().endsWith(QLatin1Char('1')));

    // Print, preview and export draw each page as if its numbers were typed in their place.
    QList<int> numbers;
    for (const Field& f : fields)
        numbers << f.page;
    OfficeUnit typed(false);
    ASSERT_TRUE(typed.loadDocumentBytes(pageFieldsImage(300, 3300, numbers)));
    const PageRenderer t(typed.parts());
    ASSERT_EQ(t.pageCount(), pages);
    for (int i : {0, 9, 99, pages - 1})
        EXPECT_EQ(r.renderPage(i), t.renderPage(i)) << "page " << i + 1;
    QTemporaryDir tmp;
    const QString fieldsBmp = tmp.filePath("fields.bmp"), typedBmp = tmp.filePath("typed.bmp");
    ASSERT_TRUE(u.savePagesAsPicture(fieldsBmp, 3, 100, false));
    ASSERT_TRUE(typed.savePagesAsPicture(typedBmp, 3, 100, false));
    QFile a(fieldsBmp), b(typedBmp);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
}

TEST(PageFields, FollowEditsAndPageChangesAfterALayout)
{
    OfficeUnit u(false);
    ASSERT_TRUE(u.loadDocumentBytes(pageFieldsImage(40, 3300)));
    auto expectAgree = [&](const char* when) {
        const PageRenderer r(u.parts());
        for (const Field& f : pageFields(r))
            EXPECT_EQ(f.text, QString::number(f.page)) << when << " at " << f.position;
    };
    expectAgree("loaded");
    QTextCursor c(u.body());
    QTextBlockFormat breakAfter;
    breakAfter.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    c.insertBlock();
    c.movePosition(QTextCursor::PreviousBlock);
    c.setBlockFormat(breakAfter);
    expectAgree("after a page break at the start");
    u.setPageSetup(PageSetup::forPaper(Paper::A5, true));
    expectAgree("on landscape A5");
}

// ---- words too long for a line -------------------------------------------------------

// The lines of a laid-out block from `from` (within the block) on: none wider than the block's
// width, and each but the last full, so that one more letter would not have fitted.
void expectWrappedAnywhere(const QTextBlock& b, int from, qreal letter)
{
    const qreal width = b.document()->documentLayout()->blockBoundingRect(b).width(); // lays it out
    const QTextLayout* l = b.layout();
    ASSERT_GT(l->lineCount(), 10);
    for (int i = l->lineForTextPosition(from).lineNumber(); i < l->lineCount(); ++i) {
        const QTextLine line = l->lineAt(i);
        ASSERT_LE(line.naturalTextWidth(), width + 0.5) << "line " << i;
        if (i + 1 < l->lineCount()) {
            ASSERT_GT(line.naturalTextWidth() + letter, width - 0.5) << "line " << i;
        }
    }
}

qreal letterWidth(const QTextDocument* d, QChar c)
{
    QImage device(1, 1, QImage::Format_RGB32); // 96 dots per inch, as pages are laid out
    return QFontMetricsF(d->defaultFont(), &device).horizontalAdvance(c);
}

struct LongWord {
    const char* name;
    bool inCell;
    int letters;
};

class LongWords : public ::testing::TestWithParam<LongWord> { };

TEST_P(LongWords, ALineThatCannotBreakWrapsAnywhereOnPaperAndInTheEditor)
{
    const LongWord& w = GetParam();
    const QByteArray image = oneWordImage(w.letters, w.inCell);
    OfficeUnit u(true);
    ASSERT_TRUE(u.loadDocumentBytes(image));
    const int pages = u.pageCount();
    const PageRenderer r(u.parts());
    EXPECT_EQ(r.pageCount(), pages);
    const QImage first = r.renderPage(0);
    EXPECT_LT(countColor(first, Qt::white, 0), first.width() * first.height());
    EXPECT_EQ(u.documentBytes(), image);

    // On paper the letters fill the body's width (in a cell, the cell's), line after line.
    QTextBlock onPaper = r.layoutDocument()->lastBlock();
    if (w.inCell)
        onPaper = onPaper.previous();
    ASSERT_EQ(onPaper.length(), w.letters + 1);
    expectWrappedAnywhere(onPaper, 0, letterWidth(r.layoutDocument(), QLatin1Char('a')));
    EXPECT_GT(pages, w.letters / 8000);

    // The editor breaks the lines where the paper does.
    const QTextBlock inEditor = u.body()->findBlock(onPaper.position());
    u.body()->documentLayout()->blockBoundingRect(inEditor);
    EXPECT_EQ(inEditor.layout()->lineCount(), onPaper.layout()->lineCount());
}

const LongWord kLongWords[] = {
    {"a_million_letters_in_one_paragraph", false, 1000000},
    {"letters_filling_a_one_cell_table_to_the_budget", true, lettersInOneCellAtTheBudget()},
};

INSTANTIATE_TEST_SUITE_P(
    Heavy, LongWords, ::testing::ValuesIn(kLongWords), [](const auto& info) { return std::string(info.param.name); });

// Which texts break lines anywhere: only those whose long words would cost the word rule dearly.
struct Wrapping {
    const char* name;
    QString text;
    bool anywhere;
};

class LineBreaking : public ::testing::TestWithParam<Wrapping> { };

TEST_P(LineBreaking, AnywhereOnlyWhereLongWordsWouldCostTheWordRuleDearly)
{
    const Wrapping& w = GetParam();
    OfficeUnit typed(false);
    typed.insertText(w.text);
    OfficeUnit loaded(true);
    ASSERT_TRUE(loaded.loadDocumentBytes(typed.documentBytes()));
    const QTextOption::WrapMode expected =
        w.anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    for (OfficeUnit* u : {&typed, &loaded})
        EXPECT_EQ(PageRenderer(u->parts()).layoutDocument()->defaultTextOption().wrapMode(), expected);
    EXPECT_EQ(loaded.view()->wordWrapMode(), expected);
}

const Wrapping kWrapping[] = {
    {"chinese_prose", QStringLiteral("砚舟记事伴侣的文档正文用于测试分页与输出，汉字之间可以断行。").repeated(8000),
        false},
    {"latin_prose", QStringLiteral("Hello, world. It's 3:45 (or so)! \"Quoted\" - and/or; ").repeated(5000), false},
    {"korean_words", QStringLiteral("한국어 문장은 띄어쓰기로 나뉩니다. ").repeated(8000), false},
    {"a_long_word_among_words", ordinaryWords(20000, 3) + QString(20000, QLatin1Char('k')) + ordinaryWords(20000, 4),
        false},
    {"korean_without_spaces", QString(40000, QChar(0xd55c)), true},
    {"digits", QString(40000, QLatin1Char('7')), true},
    {"brackets_and_spaces", QStringLiteral("( ").repeated(20000), true},
};

INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreaking, ::testing::ValuesIn(kWrapping), [](const auto& info) { return std::string(info.param.name); });

TEST(LongWordsEdited, APastedTokenWrapsAnywhereAndTakingItOutWrapsAtWordsAgain)
{
    // A paragraph of ordinary words, then a long token pasted at its end.
    const QByteArray before = oneWordImage(3000, false, true);
    OfficeUnit u(true);
    ASSERT_TRUE(u.loadDocumentBytes(before));
    QTextCursor end(u.body());
    end.movePosition(QTextCursor::End);
    u.setTextCursor(end);
    auto lines = [&] {
        const QTextBlock b = u.body()->firstBlock();
        u.body()->documentLayout()->blockBoundingRect(b);
        QStringList out;
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine l = b.layout()->lineAt(i);
            out << b.text().mid(l.textStart(), l.textLength());
        }
        return out;
    };
    const QStringList atWords = lines();
    for (const QString& l : atWords.mid(0, atWords.size() - 1))
        EXPECT_TRUE(l.endsWith(QLatin1Char(' '))) << l.toStdString();

    QMimeData token;
    token.setText(QString(400000, QLatin1Char('x')));
    u.insertMime(&token);
    EXPECT_EQ(u.body()->firstBlock().length(), 403001);
    const qreal letter = letterWidth(u.body(), QLatin1Char('x'));
    expectWrappedAnywhere(u.body()->firstBlock(), 3000, letter);
    const PageRenderer r(u.parts());
    expectWrappedAnywhere(r.layoutDocument()->firstBlock(), 3000, letter);

    u.undo();
    EXPECT_TRUE(u.documentBytes() == before);
    EXPECT_TRUE(lines() == atWords);
}

} // namespace
