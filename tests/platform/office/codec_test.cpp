// The parts of the byte image that make it fast: the body's own form, pictures
// stored as they came and checked by hash, the cached image and the hash itself.
#include "bodywriter.h"
#include "helpers.h"
#include "office/body_codec.h"
#include "office/byte_io.h"
#include "office/codec.h"
#include "office/renderer.h"
#include "office/sha256.h"

#include <QCryptographicHash>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

// ---- the hash ---------------------------------------------------------------------

TEST(Sha256, EveryLengthAroundTheBlockEdgesAndLargeInputsMatchQt)
{
    QRandomGenerator rng(1214);
    QList<qsizetype> lengths;
    for (qsizetype n = 0; n <= 300; ++n)
        lengths << n;
    lengths << 4095 << 4096 << 65537 << 1000003;
    for (qsizetype n : lengths) {
        QByteArray b(n, Qt::Uninitialized);
        for (char& c : b)
            c = char(rng.bounded(256));
        const QByteArray want = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
        ASSERT_EQ(sha256(b), want) << n;
        ASSERT_EQ(sha256Portable(b), want) << n;
    }
    // Two at once, of every length against a few others, shorter and longer.
    for (qsizetype n : lengths)
        for (qsizetype m : {qsizetype(0), qsizetype(63), qsizetype(64), qsizetype(200), qsizetype(65537)}) {
            QByteArray a(n, Qt::Uninitialized), b(m, Qt::Uninitialized);
            for (char& c : a)
                c = char(rng.bounded(256));
            for (char& c : b)
                c = char(rng.bounded(256));
            QByteArray da, db;
            sha256Pair(a, b, da, db);
            ASSERT_EQ(da, QCryptographicHash::hash(a, QCryptographicHash::Sha256)) << n << " " << m;
            ASSERT_EQ(db, QCryptographicHash::hash(b, QCryptographicHash::Sha256)) << n << " " << m;
        }
}

// ---- the body's own form ------------------------------------------------------------

struct BodyCase {
    const char* name;
    std::function<void(OfficeUnit&)> build;
};

QTextCursor end(OfficeUnit& u)
{
    QTextCursor c(u.body());
    c.movePosition(QTextCursor::End);
    return c;
}

const BodyCase kBodies[] = {
    {"paragraph_formats_change_and_repeat",
        [](OfficeUnit& u) {
            QTextCursor c = end(u);
            QTextBlockFormat centred, indented;
            centred.setAlignment(Qt::AlignHCenter);
            indented.setIndent(3);
            indented.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            QTextCharFormat red, big;
            red.setForeground(QColor(200, 0, 0));
            big.setFontPointSize(20);
            big.setFontFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Sans CJK SC")});
            c.insertText(QStringLiteral("一\n二\n"), red);
            c.insertBlock(centred, big);
            c.insertText(QStringLiteral("居中"), big);
            c.insertBlock(centred);
            c.insertBlock(indented, red);
            c.insertText(QStringLiteral("缩进\u2028软回车\t制表"));
            c.insertText(QStringLiteral("红"), red);
            c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }},
    {"tables_nested_merged_and_formatted",
        [](OfficeUnit& u) {
            QTextCursor c = end(u);
            c.insertText(QStringLiteral("前"));
            QTextTableFormat tf;
            tf.setBorder(2);
            tf.setCellPadding(3);
            tf.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 20),
                QTextLength(QTextLength::FixedLength, 80), QTextLength(QTextLength::VariableLength, 0)});
            QTextTable* t = c.insertTable(4, 3, tf);
            t->mergeCells(0, 0, 2, 2);
            t->mergeCells(2, 2, 2, 1);
            t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("并"));
            QTextCharFormat shade = t->cellAt(3, 0).format();
            shade.setBackground(QColor(230, 230, 250));
            shade.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            t->cellAt(3, 0).setFormat(shade);
            QTextCursor in = t->cellAt(3, 1).firstCursorPosition();
            in.insertText(QStringLiteral("外"));
            QTextTable* inner = in.insertTable(2, 2);
            inner->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("内"));
            QTextCursor after = inner->lastCursorPosition();
            after.movePosition(QTextCursor::NextBlock);
            after.insertText(QStringLiteral("内表之后"));
            QTextCursor tail = t->lastCursorPosition();
            tail.movePosition(QTextCursor::NextBlock);
            tail.insertText(QStringLiteral("后"));
        }},
    {"frames_lists_pictures_and_fields",
        [](OfficeUnit& u) {
            QTextCursor c = end(u);
            QTextListFormat decimal, disc;
            decimal.setStyle(QTextListFormat::ListDecimal);
            disc.setStyle(QTextListFormat::ListDisc);
            disc.setIndent(2);
            c.insertList(decimal);
            c.insertText(QStringLiteral("一\n二"));
            c.insertList(disc);
            c.insertText(QStringLiteral("点"));
            c.insertBlock();
            c.setBlockFormat(QTextBlockFormat());
            QTextFrameFormat ff;
            ff.setBorder(1);
            ff.setPadding(4);
            ff.setBackground(QColor(250, 250, 200));
            c.insertFrame(ff);
            c.insertText(QStringLiteral("框内"));
            u.setTextCursor(c);
            ASSERT_TRUE(u.insertPictureBytes(pictureBytes(Qt::blue, {30, 20})));
            ASSERT_TRUE(u.insertPictureBytes(pictureBytes(Qt::blue, {30, 20})));
            u.insertPageNumber();
            QTextCursor back = end(u);
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(QStringLiteral("http://example.invalid/"));
            link.setFontUnderline(true);
            back.insertText(QStringLiteral("链接"), link);
            // A list that goes on after other paragraphs.
            back.insertBlock(QTextBlockFormat());
            back.insertText(QStringLiteral("插入"));
            back.insertBlock();
            decimal.setStyle(QTextListFormat::ListUpperRoman);
            back.insertList(decimal);
            back.insertText(QStringLiteral("罗马"));
        }},
};

class BodyForm : public ::testing::TestWithParam<BodyCase> { };

TEST_P(BodyForm, RebuildsTheSameDocumentAndTheSameBytes)
{
    OfficeUnit a(false);
    GetParam().build(a);
    const QByteArray body = encodeBody(a.body());
    OfficeTextDocument b(a.store());
    ASSERT_TRUE(decodeBody(body, &b));
    EXPECT_EQ(b.toHtml().toStdString(), a.body()->toHtml().toStdString());
    EXPECT_EQ(encodeBody(&b), body);
    EXPECT_EQ(b.blockCount(), a.body()->blockCount());
    EXPECT_FALSE(b.isUndoAvailable()) << "a load is not an edit";

    // Through a whole image into a unit with a view: same pages, same pixels.
    OfficeUnit v(true);
    ASSERT_TRUE(v.loadDocumentBytes(a.documentBytes()));
    EXPECT_EQ(v.canonicalBytes(), a.documentBytes());
    const PageRenderer ra(a.parts()), rv(v.parts());
    ASSERT_EQ(rv.pageCount(), ra.pageCount());
    for (int i = 0; i < ra.pageCount(); ++i)
        EXPECT_EQ(rv.renderPage(i), ra.renderPage(i)) << i;
}

TEST_P(BodyForm, EveryTruncationIsRefusedWithoutHarm)
{
    OfficeUnit a(false);
    GetParam().build(a);
    const QByteArray body = encodeBody(a.body());
    for (qsizetype n = 0; n < body.size(); n += std::max<qsizetype>(1, body.size() / 200)) {
        OfficeTextDocument d(a.store());
        EXPECT_FALSE(decodeBody(body.left(n), &d)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, BodyForm, ::testing::ValuesIn(kBodies), [](const auto& info) { return std::string(info.param.name); });

// Bodies written by hand, each wrong in one way.
struct BadBody {
    const char* name;
    std::function<QByteArray()> bytes;
};

QByteArray framesNested(int depth)
{
    BodyWriter b;
    const int root = b.format(QTextFormat::FrameFormat);
    const int block = b.format(QTextFormat::BlockFormat);
    const int frame = b.format(QTextFormat::FrameFormat);
    b.steps.u8(SetBlock);
    b.steps.u32(quint32(block));
    b.steps.u32(kKeep);
    b.steps.u32(0);
    for (int i = 0; i < depth; ++i) {
        b.steps.u8(Frame);
        b.steps.u32(quint32(frame));
        b.steps.u8(SetBlock);
        b.steps.u32(quint32(block));
        b.steps.u32(kKeep);
        b.steps.u32(0);
    }
    for (int i = 0; i < depth; ++i) {
        b.steps.u8(EndFrame);
        b.steps.u8(SetBlock);
        b.steps.u32(quint32(block));
        b.steps.u32(kKeep);
        b.steps.u32(0);
    }
    b.steps.u8(End);
    return b.finish({}, quint32(root));
}
QByteArray pictureBody(const QString& name, qint32 width)
{
    return simpleBody([](BodyWriter&, int, int) {}, QString(QChar::ObjectReplacementCharacter),
        {{QTextFormat::ObjectType, intValue(QTextFormat::ImageObject)}, {QTextFormat::ImageName, stringValue(name)},
            {QTextFormat::ImageWidth, [width](ByteWriter& w) {
                 const double d = width;
                 quint64 bits;
                 std::memcpy(&bits, &d, 8);
                 w.u8(6);
                 w.u64(bits);
             }}});
}

QByteArray invalidUtf8()
{
    BodyWriter b;
    const int root = b.format(QTextFormat::FrameFormat);
    const int block = b.format(QTextFormat::BlockFormat);
    const int chr = b.format(QTextFormat::CharFormat);
    b.steps.u8(SetBlock);
    b.steps.u32(quint32(block));
    b.steps.u32(kKeep);
    b.steps.u32(0);
    b.steps.u8(Text);
    b.steps.u32(quint32(chr));
    b.steps.u32(1);
    b.steps.u8(End);
    return b.finishRaw("\xc3", quint32(root));
}

// A table of one row of two cells merged into one, then the paragraph after it. The paragraphs
// that start the cell and follow the table carry their frame's character format; `inCell` or
// `after` gives one of them a character format of its own instead.
QByteArray tableWithParagraphFormat(bool inCell, bool after)
{
    BodyWriter b;
    const int root = b.format(QTextFormat::FrameFormat);
    const int block = b.format(QTextFormat::BlockFormat);
    const int chr = b.format(QTextFormat::CharFormat, {{QTextFormat::FontFamilies, [](ByteWriter& w) {
                                                            w.u8(8);
                                                            w.u32(1);
                                                            w.str(QStringLiteral("DejaVu Serif"));
                                                        }}});
    const int table =
        b.format(QTextFormat::FrameFormat, {{QTextFormat::ObjectType, intValue(QTextFormat::TableObject)}});
    auto setBlock = [&](bool own) {
        b.steps.u8(SetBlock);
        b.steps.u32(quint32(block));
        b.steps.u32(own ? quint32(chr) : kKeep);
        b.steps.u32(0);
    };
    setBlock(true);
    b.steps.u8(Text);
    b.steps.u32(quint32(chr));
    b.steps.u32(1);
    b.steps.u8(Table);
    b.steps.u32(quint32(table));
    b.steps.u32(1);
    b.steps.u32(2);
    b.steps.u8(Cell);
    for (quint32 v : {0u, 0u, 1u, 2u, quint32(chr)})
        b.steps.u32(v);
    setBlock(inCell);
    b.steps.u8(EndFrame);
    setBlock(after);
    b.steps.u8(End);
    return b.finish(QStringLiteral("x"), quint32(root));
}

const BadBody kBadBodies[] = {
    {"invalid_utf8_text", invalidUtf8},
    {"object_link_in_a_format",
        [] {
            return simpleBody([](BodyWriter&, int, int) {}, "x", {{QTextFormat::ObjectIndex, intValue(0)}});
        }},
    {"newline_in_the_text", [] { return simpleBody([](BodyWriter&, int, int) {}, "\n"); }},
    {"frame_marker_in_the_text", [] { return simpleBody([](BodyWriter&, int, int) {}, QString(QChar(0xfdd0))); }},
    {"text_past_its_end",
        [] {
            return simpleBody([](BodyWriter& b, int, int c) {
                b.steps.u8(Text);
                b.steps.u32(quint32(c));
                b.steps.u32(5);
            });
        }},
    {"text_left_over", [] { return simpleBody([](BodyWriter&, int, int) {}, "xy"); }},
    {"unknown_step", [] { return simpleBody([](BodyWriter& b, int, int) { b.steps.u8(42); }); }},
    {"format_index_out_of_range",
        [] {
            return simpleBody([](BodyWriter& b, int, int) {
                b.steps.u8(NewBlock);
                b.steps.u32(99);
                b.steps.u32(2);
                b.steps.u32(0);
            });
        }},
    {"char_format_used_as_block_format",
        [] {
            return simpleBody([](BodyWriter& b, int, int c) {
                b.steps.u8(NewBlock);
                b.steps.u32(quint32(c));
                b.steps.u32(quint32(c));
                b.steps.u32(0);
            });
        }},
    {"list_that_does_not_exist",
        [] {
            return simpleBody([](BodyWriter& b, int bl, int c) {
                b.steps.u8(NewBlock);
                b.steps.u32(quint32(bl));
                b.steps.u32(quint32(c));
                b.steps.u32(3);
            });
        }},
    {"second_first_block",
        [] {
            return simpleBody([](BodyWriter& b, int bl, int) {
                b.steps.u8(SetBlock);
                b.steps.u32(quint32(bl));
                b.steps.u32(kKeep);
                b.steps.u32(0);
            });
        }},
    {"end_frame_outside_a_frame", [] { return simpleBody([](BodyWriter& b, int, int) { b.steps.u8(EndFrame); }); }},
    {"cell_outside_a_table",
        [] {
            return simpleBody([](BodyWriter& b, int, int c) {
                b.steps.u8(Cell);
                for (int i = 0; i < 4; ++i)
                    b.steps.u32(0);
                b.steps.u32(quint32(c));
            });
        }},
    {"frame_shaped_as_table",
        [] {
            return simpleBody([](BodyWriter& b, int, int) {
                const int f =
                    b.format(QTextFormat::FrameFormat, {{QTextFormat::ObjectType, intValue(QTextFormat::TableObject)}});
                b.steps.u8(Frame);
                b.steps.u32(quint32(f));
            });
        }},
    {"cells_missing",
        [] {
            return tableBody(2, 2, {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}});
        }},
    {"cells_out_of_order",
        [] {
            return tableBody(1, 2, {{0, 1, 1, 1}, {0, 0, 1, 1}});
        }},
    {"cells_overlap",
        [] {
            return tableBody(2, 2, {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}});
        }},
    {"span_past_the_table",
        [] {
            return tableBody(2, 2, {{0, 0, 1, 3}, {1, 0, 1, 1}, {1, 1, 1, 1}});
        }},
    {"empty_table", [] { return tableBody(0, 2, {}); }},
    {"frames_nested_too_deep", [] { return framesNested(BodyLimits{}.maxDepth + 1); }},
    // Such a paragraph's character format is its frame's: one given to it would be written back
    // as the frame's own, and the one of a cell would undo the cell's merge.
    {"own_char_format_on_the_paragraph_after_a_table", [] { return tableWithParagraphFormat(false, true); }},
    {"own_char_format_on_the_first_paragraph_of_a_cell", [] { return tableWithParagraphFormat(true, false); }},
};

class BadBodyForm : public ::testing::TestWithParam<BadBody> { };

TEST_P(BadBodyForm, IsRefusedAndTheImageLoadsBlank)
{
    const QByteArray body = GetParam().bytes();
    OfficeUnit u(false);
    OfficeTextDocument d(u.store());
    EXPECT_FALSE(decodeBody(body, &d));

    // The same body inside an otherwise good image.
    DocImage img;
    img.body = body;
    const QByteArray image = serializeImage(img);
    OfficeUnit v(true);
    EXPECT_FALSE(v.loadDocumentBytes(image));
    EXPECT_TRUE(v.body()->toPlainText().isEmpty());
    EXPECT_EQ(v.documentBytes(), image);
}

INSTANTIATE_TEST_SUITE_P(Hostile, BadBodyForm, ::testing::ValuesIn(kBadBodies),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BodyFormPictures, NamedOutsideTheDocumentOrDeclaredHugeAreRefused)
{
    const QByteArray pic = pictureBytes(Qt::red);
    const QString name = ResourceStore::nameFor(pic, "png");
    const struct {
        QString name;
        qint32 width;
        bool loads;
    } cases[] = {{name, 10, true}, {QStringLiteral("/etc/hostname"), 10, false}, {name, 2000000, false}};
    for (const auto& c : cases) {
        DocImage img;
        img.body = pictureBody(c.name, c.width);
        img.resources.insert(name, pic);
        OfficeUnit u(false);
        EXPECT_EQ(u.loadDocumentBytes(serializeImage(img)), c.loads) << c.name.toStdString() << " " << c.width;
    }
}

TEST(BodyFormLimits, TheWritersOwnHandMadeBodiesLoad)
{
    // The hand-made bodies above are wrong only where they say.
    OfficeUnit u(false);
    for (const QByteArray& ok :
        {simpleBody([](BodyWriter&, int, int) {}), tableBody(2, 2, {{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}}),
            framesNested(BodyLimits{}.maxDepth - 1), tableWithParagraphFormat(false, false)}) {
        OfficeTextDocument d(u.store());
        EXPECT_TRUE(decodeBody(ok, &d));
        // What is written of them is written again the same once read back.
        const QByteArray written = encodeBody(&d);
        OfficeTextDocument again(u.store());
        EXPECT_TRUE(decodeBody(written, &again));
        EXPECT_EQ(encodeBody(&again), written);
    }
}

// ---- the cached image ---------------------------------------------------------------

struct LaterEdit {
    const char* name;
    std::function<void(OfficeUnit&)> apply;
};

QTextTable* firstTable(OfficeUnit& u)
{
    for (QTextFrame* f : u.body()->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    return nullptr;
}

const LaterEdit kLaterEdits[] = {
    {"text", [](OfficeUnit& u) { u.insertText(QStringLiteral("再")); }},
    {"char_format",
        [](OfficeUnit& u) {
            QTextCursor c(u.body());
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            QTextCharFormat f;
            f.setFontItalic(true);
            c.mergeCharFormat(f);
        }},
    {"block_format",
        [](OfficeUnit& u) {
            QTextBlockFormat f;
            f.setAlignment(Qt::AlignRight);
            QTextCursor(u.body()).mergeBlockFormat(f);
        }},
    {"table_format",
        [](OfficeUnit& u) {
            QTextTable* t = firstTable(u);
            ASSERT_NE(t, nullptr);
            QTextTableFormat f = t->format();
            f.setBorder(7);
            t->setFormat(f);
        }},
    {"cell_format",
        [](OfficeUnit& u) {
            QTextTableCell cell = firstTable(u)->cellAt(0, 0);
            QTextCharFormat f = cell.format();
            f.setBackground(Qt::yellow);
            cell.setFormat(f);
        }},
    {"list_format",
        [](OfficeUnit& u) {
            QTextList* l = QTextCursor(u.body()).block().textList();
            ASSERT_NE(l, nullptr);
            QTextListFormat f = l->format();
            f.setStyle(QTextListFormat::ListLowerAlpha);
            l->setFormat(f);
        }},
    {"page_setup", [](OfficeUnit& u) { u.setPageSetup(PageSetup::forPaper(Paper::A5, false)); }},
    {"footer", [](OfficeUnit& u) { u.setFooterHtml(bandWithPageNumber(QStringLiteral("页脚"))); }},
    {"undo", [](OfficeUnit& u) { u.undo(); }},
};

class CachedImage : public ::testing::TestWithParam<LaterEdit> { };

TEST_P(CachedImage, IsMadeAnewAfterEveryKindOfChange)
{
    OfficeUnit u(true);
    QTextCursor c = u.textCursor();
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDecimal);
    c.createList(lf);
    c.insertText(QStringLiteral("列表"));
    u.setTextCursor(c);
    u.insertTable(TableSpec{2, 2, 1, 4, 100});
    u.insertText(QStringLiteral("格"));
    const QByteArray before = u.documentBytes(); // now cached
    EXPECT_EQ(u.documentBytes(), before);
    GetParam().apply(u);
    const QByteArray after = u.documentBytes();
    EXPECT_NE(after, before);
    // What was made is the image of what the unit holds now.
    OfficeUnit check(false);
    ASSERT_TRUE(check.loadDocumentBytes(after));
    EXPECT_EQ(check.body()->toHtml().toStdString(), u.body()->toHtml().toStdString());
    EXPECT_EQ(check.pageSetup(), u.pageSetup());
    EXPECT_EQ(check.footerHtml(), u.footerHtml());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CachedImage, ::testing::ValuesIn(kLaterEdits),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pictures -----------------------------------------------------------------------

// A resource chunk of the picture part.
QByteArray resourceChunk(const QString& name, quint8 method, quint32 size, const QByteArray& data)
{
    ByteWriter r;
    r.str(name);
    r.u8(method);
    r.u32(size);
    r.bytes(data);
    ByteWriter c;
    c.out.append("RSRC", 4);
    c.bytes(r.out);
    return c.out;
}

// A good image of a document with one picture, its picture part replaced.
QByteArray withPicturePart(const QByteArray& picturePart)
{
    OfficeUnit u(false);
    u.insertText(QStringLiteral("图"));
    const QByteArray good = u.documentBytes();
    const qsizetype textEnd = 18 + qFromLittleEndian<quint32>(good.constData() + 14);
    return good.left(textEnd) + picturePart + QByteArray("END \0\0\0\0", 8);
}

TEST(Pictures, StoredAsTheyCameAndPackedOnlyWhenNotCompressedAlready)
{
    OfficeUnit u(false);
    const QByteArray png = noisyPictureBytes(9, {64, 48});
    const QByteArray bmp = pictureBytes(Qt::cyan, {64, 48}, "bmp");
    ASSERT_TRUE(u.insertPictureBytes(png));
    ASSERT_TRUE(u.insertPictureBytes(bmp));
    const QByteArray image = u.documentBytes();
    EXPECT_TRUE(image.contains(png)) << "a PNG is kept byte for byte";
    EXPECT_FALSE(image.contains(bmp)) << "a BMP is packed";
    EXPECT_LT(image.size(), png.size() + bmp.size() / 4);
    OfficeUnit v(false);
    ASSERT_TRUE(v.loadDocumentBytes(image));
    EXPECT_EQ(v.canonicalBytes(), image);
    EXPECT_GT(countColor(PageRenderer(v.parts()).renderPage(0), Qt::cyan, 10), 1000);
}

TEST(Pictures, BytesThatDoNotMatchTheNameOrTheirSizeAreRefused)
{
    const QByteArray png = pictureBytes(Qt::red, {20, 20});
    const QString name = ResourceStore::nameFor(png, "png");
    const QByteArray bmp = pictureBytes(Qt::red, {20, 20}, "bmp");
    const QString bmpName = ResourceStore::nameFor(bmp, "bmp");
    QByteArray damaged = png;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 1);
    const QByteArray cut = png.left(png.size() / 2); // no IEND, no end of the pixels
    const QList<QByteArray> bad = {
        resourceChunk(name, 0, quint32(png.size()), damaged),
        resourceChunk(ResourceStore::nameFor(cut, "png"), 0, quint32(cut.size()), cut),
        resourceChunk(name, 0, quint32(png.size()) + 1, png),
        resourceChunk(name, 2, quint32(png.size()), png),
        resourceChunk(bmpName, 1, quint32(bmp.size()), packResource(bmp + "x")),
        resourceChunk(bmpName, 1, quint32(bmp.size()) - 1, packResource(bmp)),
        resourceChunk(ResourceStore::nameFor(png, "bmp"), 0, quint32(png.size()), png),
    };
    for (int i = 0; i < bad.size(); ++i) {
        OfficeUnit u(false);
        EXPECT_FALSE(u.loadDocumentBytes(withPicturePart(bad[i]))) << i;
    }
    // The same chunks written right load (in the order of their names).
    QMap<QString, QByteArray> good;
    good.insert(bmpName, resourceChunk(bmpName, 1, quint32(bmp.size()), packResource(bmp)));
    good.insert(name, resourceChunk(name, 0, quint32(png.size()), png));
    OfficeUnit u(false);
    EXPECT_TRUE(u.loadDocumentBytes(withPicturePart(good.first() + good.last())));
}

TEST(Pictures, PackedResourcesClaimingMoreThanThePayloadCapAreRefusedBeforeInflating)
{
    // Each claims 60 MB of a few bytes of zlib; five of them pass the cap.
    const QByteArray tiny = packResource(QByteArray(1000, 'z'));
    QMap<QString, QByteArray> chunks;
    for (int i = 0; i < 5; ++i) {
        const QString name = ResourceStore::nameFor(QByteArray::number(i), "bin");
        chunks.insert(name, resourceChunk(name, 1, 60u * 1024 * 1024, tiny));
    }
    QByteArray part;
    for (const QByteArray& c : std::as_const(chunks))
        part += c;
    OfficeUnit u(false);
    EXPECT_FALSE(u.loadDocumentBytes(withPicturePart(part)));
}

TEST(Pictures, ALargeSetIsCheckedWhileTheTextIsReadAndEitherFaultFailsTheLoad)
{
    // Enough picture bytes to be hashed on other threads while the body is rebuilt.
    OfficeUnit u(false);
    for (quint32 i = 0; i < 8; ++i)
        ASSERT_TRUE(u.insertPictureBytes(noisyPictureBytes(100 + i, {320, 240})));
    u.insertText(QStringLiteral("正文"));
    const QByteArray good = u.documentBytes();
    const qsizetype textEnd = 18 + qFromLittleEndian<quint32>(good.constData() + 14);
    ASSERT_GT(good.size() - textEnd, 1024 * 1024);

    auto flipped = [&](qsizetype at) {
        QByteArray b = good;
        b[at] = char(b[at] ^ 0x40);
        return b;
    };
    const struct {
        const char* name;
        QByteArray image;
        bool loads;
    } cases[] = {
        {"good", good, true},
        {"a picture's bytes changed", flipped(good.size() - 300 * 1024), false},
        {"the text part changed", flipped(textEnd - 8), false},
    };
    OfficeUnit v(false);
    for (const auto& c : cases) {
        EXPECT_EQ(v.loadDocumentBytes(c.image), c.loads) << c.name;
        EXPECT_EQ(v.documentBytes(), c.image) << c.name;
        EXPECT_EQ(v.body()->toPlainText().contains(QStringLiteral("正文")), c.loads) << c.name;
    }
}

TEST(Pictures, FilesThatDecodeStayAcceptedThoughTheirEndLooksWrong)
{
    // Extra bytes after the PNG's end, or a JPEG cut before its end marker,
    // decode all the same and were accepted before; they still are.
    QByteArray pngTail = pictureBytes(Qt::green, {10, 10}) + "trailing";
    QByteArray jpeg = pictureBytes(Qt::green, {64, 64}, "jpg");
    jpeg.chop(2);
    for (const auto& [bytes, format] : {std::pair{pngTail, "png"}, std::pair{jpeg, "jpg"}}) {
        ASSERT_FALSE(ResourceStore::decode(bytes).isNull()) << format;
        EXPECT_TRUE(ResourceStore::verify(ResourceStore::nameFor(bytes, format), bytes)) << format;
    }
}

TEST(Pictures, OutliveTheImageTheyWereLoadedFrom)
{
    OfficeUnit u(false);
    {
        OfficeUnit src(false);
        ASSERT_TRUE(src.insertPictureBytes(noisyPictureBytes(3, {40, 30})));
        ASSERT_TRUE(src.insertPictureBytes(pictureBytes(Qt::magenta, {40, 30})));
        QByteArray image = src.documentBytes();
        ASSERT_TRUE(u.loadDocumentBytes(QByteArray(image)));
        image.fill('\0'); // the caller's buffer is reused
    }
    EXPECT_GT(countColor(PageRenderer(u.parts()).renderPage(0), Qt::magenta, 10), 500);
    // Copied into another unit, which outlives this one's document.
    OfficeUnit other(true);
    u.selectAll();
    std::unique_ptr<QMimeData> mime(u.mimeForSelection());
    u.closeDocument();
    other.insertMime(mime.get());
    mime.reset();
    EXPECT_EQ(referencedPictures(other.body()).size(), 2);
    OfficeUnit again(false);
    ASSERT_TRUE(again.loadDocumentBytes(other.documentBytes()));
    EXPECT_GT(countColor(PageRenderer(again.parts()).renderPage(0), Qt::magenta, 10), 500);
}

} // namespace
