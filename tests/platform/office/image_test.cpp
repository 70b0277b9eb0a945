// The byte image: canonical round trips, hostile images, resources only
// from the document itself.
#include "helpers.h"
#include "office/codec.h"
#include "office/renderer.h"

#include <QDir>
#include <QRandomGenerator>
#include <QUrl>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

// Each case pairs a test name with a builder that fills a fresh unit; `tmp` is a temporary
// directory where a builder writes the picture files it inserts, so those files exist only while
// the test runs.
struct DocCase {
    const char* name;
    std::function<void(OfficeUnit&, const QString& tmp)> build;
};

// The cursor is set back on the unit after inserting, so the unit's own cursor moves past the text
// and later edits continue after it.
void typeText(OfficeUnit& u, const QString& t)
{
    QTextCursor c = u.textCursor();
    c.insertText(t);
    u.setTextCursor(c);
}

// One case per feature the byte image has to carry: nothing, CJK text, character and block
// formats, a list, a merged table, a picture, header and footer bands with a page number, both
// watermark kinds, a background picture and the page setup.
const DocCase kDocs[] = {
    {"empty", [](OfficeUnit&, const QString&) {}},
    {"cjk",
        [](OfficeUnit& u, const QString&) {
            typeText(u, QStringLiteral("中文文档：砚舟记事伴侣。\n第二段，含全角标点！"));
        }},
    {"mixed_formats",
        [](OfficeUnit& u, const QString&) {
            QTextCursor c = u.textCursor();
            QTextCharFormat b;
            b.setFontWeight(QFont::Bold);
            c.insertText(QStringLiteral("粗体 "), b);
            QTextCharFormat i;
            i.setFontItalic(true);
            i.setForeground(QColor(200, 0, 0));
            i.setFontPointSize(18);
            c.insertText(QStringLiteral("红色斜体 "), i);
            QTextBlockFormat center;
            center.setAlignment(Qt::AlignHCenter);
            c.insertBlock(center);
            QTextCharFormat u1;
            u1.setFontUnderline(true);
            u1.setFontFamilies({QStringLiteral("DejaVu Serif")});
            c.insertText(QStringLiteral("underlined serif"), u1);
            c.insertBlock();
            u.setTextCursor(c);
        }},
    {"list",
        [](OfficeUnit& u, const QString&) {
            QTextCursor c = u.textCursor();
            c.insertText(QStringLiteral("清单："));
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDecimal);
            c.insertList(lf);
            c.insertText(QStringLiteral("第一项"));
            c.insertBlock();
            c.insertText(QStringLiteral("第二项"));
            u.setTextCursor(c);
        }},
    {"table_merged",
        [](OfficeUnit& u, const QString&) {
            // ASSERT inside this lambda returns only from the lambda, so the test body still goes
            // on with whatever had been built so far.
            ASSERT_TRUE(u.insertTable(TableSpec{3, 3, 1, 4, 100}));
            QTextTable* t = u.textCursor().currentTable();
            ASSERT_NE(t, nullptr);
            // Cells are filled before merging; mergeCells(0, 0, 2, 2) joins rows 0–1 and columns
            // 0–1, so cell (2, 2) stays outside the merge and keeps its own text.
            t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("甲"));
            t->cellAt(2, 2).firstCursorPosition().insertText(QStringLiteral("丙"));
            t->mergeCells(0, 0, 2, 2);
        }},
    {"picture",
        [](OfficeUnit& u, const QString& tmp) {
            typeText(u, QStringLiteral("图："));
            // The picture is written into `tmp` first, so after the round trip the store check
            // below shows that its bytes were embedded rather than linked.
            ASSERT_TRUE(u.insertPictureFile(0, 0, 500, 500, writePicture(tmp, "p.png", Qt::blue)));
        }},
    {"header_footer_page_number",
        [](OfficeUnit& u, const QString&) {
            typeText(u, QStringLiteral("正文"));
            u.setHeaderHtml(bandWithPageNumber(QStringLiteral("页眉")));
            u.setFooterHtml(bandWithPageNumber(QStringLiteral("第")));
        }},
    {"text_watermark",
        [](OfficeUnit& u, const QString&) {
            WatermarkChoice w;
            w.mark.kind = Watermark::Text;
            w.mark.text = QStringLiteral("机密");
            ASSERT_TRUE(u.setWatermark(w));
        }},
    {"picture_watermark",
        [](OfficeUnit& u, const QString& tmp) {
            WatermarkChoice w;
            w.mark.kind = Watermark::Picture;
            w.picturePath = writePicture(tmp, "w.png", Qt::green);
            ASSERT_TRUE(u.setWatermark(w));
        }},
    {"background",
        [](OfficeUnit& u, const QString& tmp) {
            // A 16×16 BMP, so a format other than PNG also goes through the background path.
            ASSERT_TRUE(u.setBackgroundPicture(writePicture(tmp, "bg.bmp", QColor(255, 240, 200), {16, 16}, "bmp"), 1));
        }},
    {"a5_landscape",
        [](OfficeUnit& u, const QString&) {
            typeText(u, QStringLiteral("A5 横向"));
            u.setPageSetup(PageSetup::forPaper(Paper::A5, true));
        }},
};

class RoundTrip : public ::testing::TestWithParam<DocCase> { };

// Serialise, load into a second unit, then compare the bytes, the canonical bytes, and the text,
// page, watermark, background and page-count state of both units.
TEST_P(RoundTrip, LoadThenReadBackAndReserialiseGiveTheSameBytes)
{
    QTemporaryDir tmp;
    OfficeUnit a(false);
    GetParam().build(a, tmp.path());
    const QByteArray bytes = a.documentBytes();
    // The six-byte magic that header() below also writes at the start of every image.
    ASSERT_TRUE(bytes.startsWith(QByteArray("YZDOC\x1a", 6)));

    OfficeUnit b(true);
    ASSERT_TRUE(b.loadDocumentBytes(bytes));
    EXPECT_EQ(b.documentBytes(), bytes);
    // Canonical: the loaded content serialises to the very same bytes.
    EXPECT_EQ(b.canonicalBytes(), bytes);
    EXPECT_EQ(b.body()->toPlainText(), a.body()->toPlainText());
    EXPECT_EQ(b.pageSetup(), a.pageSetup());
    EXPECT_EQ(b.watermark(), a.watermark());
    EXPECT_EQ(b.background(), a.background());
    EXPECT_EQ(b.pageCount(), a.pageCount());
    // Pictures come back as pictures, not placeholders.
    for (const QString& n : referencedPictures(b.body()))
        EXPECT_TRUE(b.store()->contains(n)) << n.toStdString();
}

// The lambda turns each case's name into the test name, so names must be unique and use only
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Documents, RoundTrip, ::testing::ValuesIn(kDocs), [](const auto& info) { return std::string(info.param.name); });

// A blank document still has a non-empty image, and that image is the same in every unit; only a
// closed unit gives empty bytes, and loading empty bytes succeeds and leaves the bytes empty.
TEST(ByteImage, UnitWithoutDocumentHasEmptyImageAndNewDocumentIsStable)
{
    OfficeUnit u(false);
    const QByteArray blank = u.documentBytes();
    EXPECT_FALSE(blank.isEmpty());
    OfficeUnit v(false);
    EXPECT_EQ(v.documentBytes(), blank) << "two blank documents must be equal";
    u.closeDocument();
    EXPECT_TRUE(u.documentBytes().isEmpty());
    EXPECT_TRUE(u.loadDocumentBytes(QByteArray()));
    EXPECT_TRUE(u.documentBytes().isEmpty());
}

// ---- hostile images ---------------------------------------------------------

QByteArray header(quint16 version, quint16 flags, quint32 length)
{
    // Layout: the magic, then version, flags and payload length as 2, 2 and 4 little-endian bytes,
    // 14 bytes in all; header(1, 0, 5) ends in 01 00 00 00 05 00 00 00.
    QByteArray h("YZDOC\x1a", 6);
    char b[8];
    qToLittleEndian(version, b);
    qToLittleEndian(flags, b + 2);
    qToLittleEndian(length, b + 4);
    h.append(b, 8);
    return h;
}

QByteArray chunk(const char* tag, const QByteArray& data)
{
    // A chunk is a 4-byte tag, a 4-byte little-endian length and the data; tags such as "END "
    // carry a trailing space to fill four bytes. For example, chunk("PAGE", "x") is 9 bytes.
    QByteArray c(tag, 4);
    char b[4];
    qToLittleEndian(quint32(data.size()), b);
    c.append(b, 4);
    c.append(data);
    return c;
}

QByteArray str(const QByteArray& s)
{
    // A 4-byte little-endian length followed by the bytes, used for the name and the data inside
    // RSRC chunks.
    char b[4];
    qToLittleEndian(quint32(s.size()), b);
    return QByteArray(b, 4) + s;
}

QByteArray plainImage(const QByteArray& payload)
{
    // Flags 0 means the payload is stored unpacked, and its declared length is exactly its size.
    return header(1, 0, quint32(payload.size())) + payload;
}

// The text part of a current image, unpacked.
QByteArray textPart(const QByteArray& image)
{
    // In a current image, offset 10 holds the unpacked size and offset 14 the packed size, and the
    // packed bytes start at 18; a failed inflate is recorded as a test failure, but the buffer is
    // still returned.
    QByteArray text(qFromLittleEndian<quint32>(image.constData() + 10), '\0');
    uLongf len = uLongf(text.size());
    EXPECT_EQ(
        uncompress(reinterpret_cast<Bytef*>(text.data()), &len, reinterpret_cast<const Bytef*>(image.constData() + 18),
            uLong(qFromLittleEndian<quint32>(image.constData() + 14))),
        Z_OK);
    return text;
}

// The same image with its text part stored unpacked, so damage reaches the chunks.
QByteArray unpackedImage(const QByteArray& image)
{
    // Keeps the 18-byte header, sets the flags to 0 and writes the unpacked size into the
    // packed-size field; anything after the packed text is appended unchanged. Random damage then
    // hits the chunk parser instead of failing zlib's check.
    const quint32 packed = qFromLittleEndian<quint32>(image.constData() + 14);
    const QByteArray text = textPart(image);
    QByteArray h = image.left(18);
    qToLittleEndian<quint16>(0, h.data() + 8);
    qToLittleEndian<quint32>(quint32(text.size()), h.data() + 14);
    return h + text + image.mid(18 + packed);
}

QByteArray validPayloadWithout(const char* skipTag)
{
    // Re-pack a real blank image as a first-version payload, dropping one chunk.
    OfficeUnit u(false);
    DocImage img;
    ResourceStore store;
    EXPECT_TRUE(parseImage(u.documentBytes(), img, store));
    // The first chunk of a blank image's text part has its length at bytes 4–7 and its data from
    // byte 8; that data is reused as the PAGE chunk.
    const QByteArray text = textPart(u.documentBytes());
    const QByteArray pageData = text.mid(8, qFromLittleEndian<quint32>(text.constData() + 4));
    QByteArray p;
    // qstrcmp is nonzero when the strings differ, so every chunk but the one named is added, in
    // the order PAGE, BODY, END; "" keeps all three.
    if (qstrcmp(skipTag, "PAGE"))
        p += chunk("PAGE", pageData);
    if (qstrcmp(skipTag, "BODY"))
        p += chunk("BODY", "<p>x</p>");
    if (qstrcmp(skipTag, "END "))
        p += chunk("END ", {});
    return p;
}

QByteArray bomb()
{
    // Declares a small payload but inflates to far more.
    QByteArray big(64 * 1024 * 1024, 'A');
    // compressBound gives the worst-case output size; the buffer is then cut to the length
    // compress2 actually wrote.
    uLongf len = compressBound(uLong(big.size()));
    QByteArray z(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(big.constData()),
        uLong(big.size()), 9);
    z.resize(qsizetype(len));
    return header(1, 1, 1000) + z;
}

QByteArray manyResources(int count)
{
    // Small embedded files: valid one by one, so only the count can refuse them.
    QMap<QString, QByteArray> files;
    // Each value is the decimal text of `i`, so all are distinct; the QMap emits the chunks in
    // name order.
    for (int i = 0; i < count; ++i) {
        const QByteArray b = QByteArray::number(i);
        files.insert(ResourceStore::nameFor(b, "bin"), b);
    }
    // END is left out so the RSRC chunks go after BODY, and END is appended last; 10001 of them
    // are refused while 10000 load (see below), so the limit lies exactly between the two.
    QByteArray p = validPayloadWithout("END ");
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        p += chunk("RSRC", str(it.key().toUtf8()) + str(it.value()));
    p += chunk("END ", {});
    return plainImage(p);
}

QByteArray tooManyResources()
{
    return manyResources(10001);
}

QByteArray corruptPicture()
{
    // The name is taken from the truncated bytes, so the name matches them and only decoding the
    // picture can fail.
    QByteArray pic = pictureBytes(Qt::red, {20, 20});
    pic.truncate(pic.size() / 2);
    const QByteArray name = ResourceStore::nameFor(pic, "png").toUtf8();
    QByteArray p = validPayloadWithout("END ");
    p += chunk("RSRC", str(name) + str(pic)) + chunk("END ", {});
    return plainImage(p);
}

QByteArray pictureWithWrongHash()
{
    const QByteArray pic = pictureBytes(Qt::red, {20, 20});
    // The name is computed from the bytes plus "x", so it does not match the stored bytes.
    const QByteArray name = ResourceStore::nameFor(pic + "x", "png").toUtf8();
    QByteArray p = validPayloadWithout("END ");
    p += chunk("RSRC", str(name) + str(pic)) + chunk("END ", {});
    return plainImage(p);
}

QByteArray bodyNamingAFile()
{
    QByteArray p = validPayloadWithout("BODY");
    // BODY is inserted before END, so the chunk order stays PAGE, BODY, END and only the absolute
    // image path can cause the refusal.
    p.insert(p.indexOf("END "), chunk("BODY", "<p><img src=\"/etc/hostname\" /></p>"));
    return plainImage(p);
}

QByteArray bodyImage(const QString& html, const QByteArray& pic = {})
{
    DocImage d;
    d.bodyHtml = html;
    // A picture, when given, is stored under its content name with a png extension, which is how
    // the body HTML refers to it.
    if (!pic.isEmpty())
        d.resources.insert(ResourceStore::nameFor(pic, "png"), pic);
    return serializeImage(d);
}

QByteArray tablesTooDeep()
{
    // kMaxTableDepth + 1 opening table, row and cell tags, left unclosed, put one level past the
    // depth limit.
    return bodyImage(QStringLiteral("<table><tr><td>").repeated(kMaxTableDepth + 1) + QStringLiteral("深"));
}

QByteArray pictureDeclaredHuge()
{
    // A 4×4 picture declared at 2,000,000 pixels in each direction.
    const QByteArray pic = pictureBytes(Qt::red, {4, 4});
    return bodyImage(QStringLiteral("<p><img src=\"%1\" width=\"2000000\" height=\"2000000\" /></p>")
                         .arg(ResourceStore::nameFor(pic, "png")),
        pic);
}

struct BadCase {
    const char* name;
    std::function<QByteArray()> bytes;
};

// Every case must fail to load. Examples: 7 bytes is shorter than the 14-byte header; a payload of
// 9 bytes is declared as 5000; a chunk claims 0x7fffffff bytes; "junk" is counted inside the
// declared payload, after END.
const BadCase kBad[] = {
    {"truncated_header", [] { return QByteArray("YZDOC\x1a\x01", 7); }},
    {"wrong_magic", [] { return QByteArray("PK\x03\x04 not a document at all, but long enough"); }},
    {"wrong_version", [] { return header(2, 0, 0); }},
    {"unknown_flags", [] { return header(1, 0x80, 0); }},
    {"declared_length_past_end", [] { return header(1, 0, 5000) + chunk("PAGE", "x"); }},
    {"chunk_length_past_end", [] { return plainImage(QByteArray("PAGE\xff\xff\xff\x7f", 8)); }},
    {"payload_over_cap", [] { return header(1, 1, 0xfffffff0u) + QByteArray(100, 'x'); }},
    {"decompression_bomb", bomb},
    {"missing_body", [] { return plainImage(validPayloadWithout("BODY")); }},
    {"missing_end", [] { return plainImage(validPayloadWithout("END ")); }},
    {"chunks_out_of_order",
        [] {
            // `p` is BODY, END and `v` is PAGE, END; keeping `p` up to its END and appending `v`
            // gives BODY, PAGE, END.
            QByteArray p = validPayloadWithout("PAGE");
            QByteArray v = validPayloadWithout("BODY");
            return plainImage(p.left(p.indexOf("END ")) + v);
        }},
    {"trailing_garbage", [] { return plainImage(validPayloadWithout("") + "junk"); }},
    {"too_many_resources", tooManyResources},
    {"corrupt_picture", corruptPicture},
    {"picture_hash_mismatch", pictureWithWrongHash},
    {"body_names_outside_file", bodyNamingAFile},
    {"tables_nested_too_deep", tablesTooDeep},
    {"picture_declared_huge", pictureDeclaredHuge},
};

class BadImage : public ::testing::TestWithParam<BadCase> { };

// A refused load leaves a blank body with one page but keeps the rejected bytes as the document's
// bytes, so saving without an edit writes them back unchanged; after typing, the image is rebuilt
// and another unit loads only the new text.
TEST_P(BadImage, LoadsBlankReportsFailureAndKeepsTheBytesUntilEdited)
{
    const QByteArray bad = GetParam().bytes();
    OfficeUnit u(true);
    EXPECT_FALSE(u.loadDocumentBytes(bad));
    EXPECT_TRUE(u.body()->toPlainText().isEmpty());
    EXPECT_EQ(u.documentBytes(), bad);
    EXPECT_EQ(u.pageCount(), 1);
    typeText(u, QStringLiteral("新内容"));
    const QByteArray edited = u.documentBytes();
    EXPECT_NE(edited, bad);
    OfficeUnit v(false);
    EXPECT_TRUE(v.loadDocumentBytes(edited));
    EXPECT_EQ(v.body()->toPlainText(), QStringLiteral("新内容"));
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, BadImage, ::testing::ValuesIn(kBad), [](const auto& info) { return std::string(info.param.name); });

TEST(ByteImage, TenThousandResourcesAreStillAccepted)
{
    OfficeUnit u(false);
    EXPECT_TRUE(u.loadDocumentBytes(manyResources(10000)));
}

TEST(ByteImage, EveryTruncationOfAValidImageIsRejected)
{
    QTemporaryDir tmp;
    OfficeUnit a(false);
    typeText(a, QStringLiteral("截断测试"));
    a.insertPictureFile(0, 0, 100, 100, writePicture(tmp.path(), "p.png", Qt::blue));
    const QByteArray good = a.documentBytes();
    // The step is a 97th of the size (at least 1), so about 97 prefixes spread over the image are
    // tried; `n` stays below the full size, so each one is a true truncation.
    for (int n = 1; n < good.size(); n += std::max<qsizetype>(1, good.size() / 97)) {
        OfficeUnit u(false);
        EXPECT_FALSE(u.loadDocumentBytes(good.left(n))) << n;
    }
}

TEST(ByteImage, RandomDamageNeverCrashesAndWhatLoadsReadsBackUnchanged)
{
    QTemporaryDir tmp;
    OfficeUnit a(false);
    typeText(a, QStringLiteral("损坏测试"));
    a.insertTable(TableSpec{2, 2, 1, 4, 100});
    a.insertPictureFile(0, 0, 100, 100, writePicture(tmp.path(), "p.png", Qt::blue, {8, 8}));
    a.setFooterHtml(bandWithPageNumber(QStringLiteral("页")));
    const QByteArray good = a.documentBytes();
    // The unpacked form must load first, which shows that it is a valid base for the damage below.
    const QByteArray plain = unpackedImage(good);
    {
        OfficeUnit u(false);
        ASSERT_TRUE(u.loadDocumentBytes(plain));
    }
    // A fixed seed makes the 300 damaged images the same on every run.
    QRandomGenerator rng(20261214);
    for (int i = 0; i < 300; ++i) {
        QByteArray bad = plain;
        // bounded(4) gives 0–3, so each image gets 1 to 4 changed bytes, each set to a value from
        // 0 to 255.
        const int hits = 1 + int(rng.bounded(4));
        for (int k = 0; k < hits; ++k)
            bad[int(rng.bounded(bad.size()))] = char(rng.bounded(256));
        OfficeUnit u(false);
        u.loadDocumentBytes(bad);
        // Whether or not the load succeeded, the unit must hand back exactly the bytes it was
        // given and report at least one page.
        EXPECT_EQ(u.documentBytes(), bad) << i;
        EXPECT_GE(u.pageCount(), 1) << i;
    }
}

// Values that once made Qt's layout loop forever; they are brought into range
// on load, so the document opens, counts its pages and prints.
class HostileSpacing : public ::testing::TestWithParam<const char*> { };

TEST_P(HostileSpacing, DocumentStillLaysOut)
{
    DocImage d;
    // The same HTML goes into both the body and the footer, so both are brought into range.
    d.bodyHtml = QString::fromUtf8(GetParam());
    d.footerHtml = QString::fromUtf8(GetParam());
    OfficeUnit u(true);
    const QByteArray bytes = serializeImage(d);
    EXPECT_TRUE(u.loadDocumentBytes(bytes));
    EXPECT_EQ(u.documentBytes(), bytes);
    EXPECT_GE(u.pageCount(), 1);
    EXPECT_FALSE(PageRenderer(u.parts()).renderPage(0).isNull());
    // An edit after loading must still produce an image that loads.
    u.insertText(QStringLiteral("x"));
    OfficeUnit v(false);
    EXPECT_TRUE(v.loadDocumentBytes(u.documentBytes()));
}

// Each value is 999999999, as cell padding, cell spacing, table margin and cell padding in CSS,
// and as a left margin cancelled by an equal negative indent.
INSTANTIATE_TEST_SUITE_P(Values, HostileSpacing,
    ::testing::Values("<table cellpadding=\"999999999\"><tr><td>x</td></tr></table>",
        "<table cellspacing=\"999999999\"><tr><td>x</td></tr></table>",
        "<table style=\"margin-top:999999999px\"><tr><td>x</td></tr></table>",
        "<table><tr><td style=\"padding:999999999px\">x</td></tr></table>",
        "<p style=\"margin-left:999999999px; text-indent:-999999999px\">x</p>"));

// ---- nothing read from outside the document ----------------------------------

class OutsideFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The red picture is named three ways: as an absolute path, as a file URL and by a
        // relative name.
        red = writePicture(tmp.path(), "secret.png", Qt::red, {300, 200});
        html = QStringLiteral("<p>前<img src=\"%1\" width=\"300\" height=\"200\" />中"
                              "<img src=\"%2\" />后<img src=\"secret.png\" /></p>")
                   .arg(red, QUrl::fromLocalFile(red).toString());
        // With the current directory set to `tmp`, the relative name also points at the file.
        QDir::setCurrent(tmp.path()); // a relative name would resolve here
    }
    // Moving out of `tmp` before the directory is removed along with the fixture.
    void TearDown() override { QDir::setCurrent(QDir::tempPath()); }
    // Every referenced picture must be in the unit's store, page 0 must have no red pixels within
    // a tolerance of 10, and the reloaded image must hold no resources at all.
    void expectNothingRead(OfficeUnit& u)
    {
        for (const QString& n : referencedPictures(u.body()))
            EXPECT_TRUE(u.store()->contains(n)) << n.toStdString();
        const QImage page = PageRenderer(u.parts()).renderPage(0);
        EXPECT_EQ(countColor(page, Qt::red, 10), 0);
        OfficeUnit check(false);
        ASSERT_TRUE(check.loadDocumentBytes(u.documentBytes()));
        EXPECT_TRUE(check.store()->all().isEmpty());
    }
    QTemporaryDir tmp;
    QString red, html;
};

TEST_F(OutsideFiles, PastedHtmlImagesAreDropped)
{
    OfficeUnit u(true);
    QMimeData mime;
    mime.setHtml(html);
    u.insertMime(&mime);
    EXPECT_TRUE(u.body()->toPlainText().contains(QStringLiteral("前")));
    expectNothingRead(u);
}

TEST_F(OutsideFiles, DroppedHtmlThroughTheEditorIsCleanedToo)
{
    OfficeUnit u(true);
    // QClipboard takes ownership of the mime data, so it is not deleted here; paste() goes through
    // the editor widget rather than insertMime.
    QApplication::clipboard()->clear();
    auto* mime = new QMimeData;
    mime->setHtml(html);
    QApplication::clipboard()->setMimeData(mime);
    u.view()->paste();
    EXPECT_TRUE(u.body()->toPlainText().contains(QStringLiteral("后")));
    expectNothingRead(u);
}

TEST_F(OutsideFiles, AHeaderNamingAFileKeepsItsTextButNotThePicture)
{
    OfficeUnit u(false);
    // The header keeps its text, and the file name vanishes from its HTML.
    u.setHeaderHtml(QStringLiteral("<p>页眉<img src=\"%1\" /></p>").arg(red));
    EXPECT_TRUE(u.headerHtml().contains(QStringLiteral("页眉")));
    EXPECT_FALSE(u.headerHtml().contains(QStringLiteral("secret")));
    expectNothingRead(u);
}

TEST_F(OutsideFiles, DroppedPictureFileIsEmbeddedNotLinked)
{
    OfficeUnit u(true);
    QMimeData mime;
    // A local file and a web URL; only the local file becomes a picture, stored under a resource
    // name.
    mime.setUrls({QUrl::fromLocalFile(red), QUrl(QStringLiteral("http://example.invalid/x.png"))});
    u.insertMime(&mime);
    const QSet<QString> names = referencedPictures(u.body());
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(ResourceStore::isResourceName(*names.begin()));
    // With the file deleted, more than 1000 red pixels after reloading show that the picture's
    // bytes travel inside the image.
    QFile::remove(red); // the document no longer needs the file
    OfficeUnit v(false);
    ASSERT_TRUE(v.loadDocumentBytes(u.documentBytes()));
    EXPECT_GT(countColor(PageRenderer(v.parts()).renderPage(0), Qt::red, 10), 1000);
}

} // namespace
