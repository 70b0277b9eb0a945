// Page-number fields over a long document and words too long for any line, at the sizes users
// reach: each loads into an editor, counts its pages and draws its first page (in well under two
// seconds in a release build, see office_bench; not timed here), reads back byte for byte, and
// prints, previews and exports what the document holds.
#include "heavy_shapes.h"
#include "helpers.h"
#include "office/renderer.h"

#include <QTextBlock>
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
}

} // namespace
