#include "office/body_codec.h"

#include "office/byte_io.h"
#include "office/text_document.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QPen>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLength>
#include <QTextList>
#include <QTextTable>
#include <cstring>
#include <optional>
#include <vector>

namespace yz::office {

namespace {

enum Step : quint8 { End = 0, SetBlock = 1, NewBlock = 2, Text = 3, Table = 4, Cell = 5, Frame = 6, EndFrame = 7 };
enum Tag : quint8 {
    TBool = 1,
    TInt = 2,
    TUInt = 3,
    TLong = 4,
    TULong = 5,
    TDouble = 6,
    TString = 7,
    TStrings = 8,
    TColor = 9,
    TBrush = 10,
    TPen = 11,
    TLength = 12,
    TLengths = 13
};
// A block's character format that belongs to a table cell or frame edge: Qt
// sets it when it builds the frame, so it is neither written nor applied.
constexpr quint32 kKeep = 0xffffffffu;
constexpr quint32 kMaxList = 100000;
constexpr QChar kParagraph = QChar::ParagraphSeparator;

// ---- values -------------------------------------------------------------------

void writeColor(ByteWriter& w, const QColor& c)
{
    if (!c.isValid()) {
        w.u8(0);
        return;
    }
    const QRgba64 v = c.rgba64();
    w.u8(1);
    w.u16(v.red());
    w.u16(v.green());
    w.u16(v.blue());
    w.u16(v.alpha());
}

QColor readColor(ByteReader& r)
{
    const quint8 valid = r.u8();
    if (valid == 0)
        return {};
    if (valid != 1)
        r.fail();
    const quint16 red = r.u16(), green = r.u16(), blue = r.u16(), alpha = r.u16();
    return QColor::fromRgba64(red, green, blue, alpha);
}

// Plain and patterned brushes; gradients and textures are not kept.
bool plainBrush(const QBrush& b)
{
    return b.style() <= Qt::DiagCrossPattern && b.transform().isIdentity();
}

void writeBrush(ByteWriter& w, const QBrush& b)
{
    w.u8(quint8(b.style()));
    writeColor(w, b.color());
}

QBrush readBrush(ByteReader& r)
{
    const quint8 style = r.u8();
    const QColor c = readColor(r);
    if (style > Qt::DiagCrossPattern)
        r.fail();
    return QBrush(c, Qt::BrushStyle(style)); // an empty brush keeps its colour too
}

bool writeValue(ByteWriter& w, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        w.u8(TBool);
        w.u8(v.toBool() ? 1 : 0);
        return true;
    case QMetaType::Int:
        w.u8(TInt);
        w.i32(v.toInt());
        return true;
    case QMetaType::UInt:
        w.u8(TUInt);
        w.u32(v.toUInt());
        return true;
    case QMetaType::LongLong:
        w.u8(TLong);
        w.u64(quint64(v.toLongLong()));
        return true;
    case QMetaType::ULongLong:
        w.u8(TULong);
        w.u64(v.toULongLong());
        return true;
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = v.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        w.u8(TDouble);
        w.u64(bits);
        return true;
    }
    case QMetaType::QString:
        w.u8(TString);
        w.str(v.toString());
        return true;
    case QMetaType::QStringList: {
        const QStringList l = v.toStringList();
        w.u8(TStrings);
        w.u32(quint32(l.size()));
        for (const QString& s : l)
            w.str(s);
        return true;
    }
    case QMetaType::QColor:
        w.u8(TColor);
        writeColor(w, v.value<QColor>());
        return true;
    case QMetaType::QBrush: {
        const QBrush b = v.value<QBrush>();
        if (!plainBrush(b))
            return false;
        w.u8(TBrush);
        writeBrush(w, b);
        return true;
    }
    case QMetaType::QPen: {
        const QPen p = v.value<QPen>();
        if (!plainBrush(p.brush()) || p.style() > Qt::DashDotDotLine)
            return false;
        w.u8(TPen);
        w.u8(quint8(p.style()));
        const double width = p.widthF();
        quint64 bits;
        std::memcpy(&bits, &width, 8);
        w.u64(bits);
        writeBrush(w, p.brush());
        w.u16(quint16(p.capStyle()));
        w.u16(quint16(p.joinStyle()));
        w.u8(p.isCosmetic() ? 1 : 0);
        return true;
    }
    case QMetaType::QVariantList: {
        // Column widths of a table are a list of lengths.
        const QVariantList l = v.toList();
        for (const QVariant& e : l)
            if (e.typeId() != QMetaType::fromType<QTextLength>().id())
                return false;
        w.u8(TLengths);
        w.u32(quint32(l.size()));
        for (const QVariant& e : l) {
            const QTextLength len = e.value<QTextLength>();
            const double raw = len.rawValue();
            quint64 bits;
            std::memcpy(&bits, &raw, 8);
            w.u8(quint8(len.type()));
            w.u64(bits);
        }
        return true;
    }
    default:
        if (v.typeId() == QMetaType::fromType<QTextLength>().id()) {
            const QTextLength len = v.value<QTextLength>();
            const double raw = len.rawValue();
            quint64 bits;
            std::memcpy(&bits, &raw, 8);
            w.u8(TLength);
            w.u8(quint8(len.type()));
            w.u64(bits);
            return true;
        }
        return false; // nothing a document of ours holds
    }
}

double readDouble(ByteReader& r)
{
    const quint64 bits = r.u64();
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

QTextLength readLength(ByteReader& r)
{
    const quint8 type = r.u8();
    const double raw = readDouble(r);
    if (type > QTextLength::PercentageLength)
        r.fail();
    return QTextLength(QTextLength::Type(type), raw);
}

QVariant readValue(ByteReader& r)
{
    switch (r.u8()) {
    case TBool: {
        const quint8 b = r.u8();
        if (b > 1)
            r.fail();
        return b == 1;
    }
    case TInt: return r.i32();
    case TUInt: return r.u32();
    case TLong: return qint64(r.u64());
    case TULong: return quint64(r.u64());
    case TDouble: return readDouble(r);
    case TString: return r.str();
    case TStrings: {
        const quint32 n = r.u32();
        if (n > kMaxList) {
            r.fail();
            return {};
        }
        QStringList l;
        for (quint32 i = 0; i < n && r.ok(); ++i)
            l << r.str();
        return l;
    }
    case TColor: return readColor(r);
    case TBrush: return readBrush(r);
    case TPen: {
        const quint8 style = r.u8();
        const double width = readDouble(r);
        const QBrush brush = readBrush(r);
        const quint16 cap = r.u16(), join = r.u16();
        const quint8 cosmetic = r.u8();
        const bool capOk = cap == Qt::FlatCap || cap == Qt::SquareCap || cap == Qt::RoundCap;
        const bool joinOk =
            join == Qt::MiterJoin || join == Qt::BevelJoin || join == Qt::RoundJoin || join == Qt::SvgMiterJoin;
        if (style > Qt::DashDotDotLine || !capOk || !joinOk || cosmetic > 1)
            r.fail();
        QPen p(brush, width, Qt::PenStyle(style), Qt::PenCapStyle(cap), Qt::PenJoinStyle(join));
        p.setCosmetic(cosmetic == 1);
        return p;
    }
    case TLength: return QVariant::fromValue(readLength(r));
    case TLengths: {
        const quint32 n = r.u32();
        if (n > kMaxList) {
            r.fail();
            return {};
        }
        QVariantList l;
        for (quint32 i = 0; i < n && r.ok(); ++i)
            l << QVariant::fromValue(readLength(r));
        return l;
    }
    default: r.fail(); return {};
    }
}

// ---- formats ------------------------------------------------------------------

// The format without what ties it to objects of one document (lists, tables),
// and for cells without the spans the table's merges set.
QByteArray formatBytes(const QTextFormat& f, bool cell = false)
{
    ByteWriter w;
    w.u8(quint8(f.type()));
    w.u16(0);
    quint16 count = 0;
    const QMap<int, QVariant> props = f.properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (it.key() == QTextFormat::ObjectIndex)
            continue;
        if (cell && (it.key() == QTextFormat::TableCellRowSpan || it.key() == QTextFormat::TableCellColumnSpan))
            continue;
        const qsizetype mark = w.out.size();
        w.u32(quint32(it.key()));
        if (writeValue(w, it.value()))
            ++count;
        else
            w.out.truncate(mark);
    }
    qToLittleEndian(count, w.out.data() + 1);
    return w.out;
}

class Encoder {
public:
    Encoder(const QTextDocument* doc, QSet<QString>* resources)
        : doc_(doc), resources_(resources), all_(doc->allFormats()), cache_(all_.size())
    {
        text_.reserve(doc->characterCount());
    }

    QByteArray run()
    {
        const quint32 root = formatId(doc_->rootFrame()->frameFormat());
        items(doc_->rootFrame()->begin());
        flushText();
        steps_.u8(End);

        ByteWriter w;
        w.u32(quint32(formats_.size()));
        for (const QByteArray& f : formats_)
            w.out.append(f);
        w.u32(quint32(lists_.size()));
        for (quint32 f : lists_)
            w.u32(f);
        w.u32(root);
        w.str(text_);
        w.out.append(steps_.out);
        return w.out;
    }

private:
    struct Cached {
        qint64 id = -1; // format id without the object index
        int object = -1; // object index it had, -1 for none
        QString picture, attachment; // resources a character in this format uses
    };

    quint32 formatId(const QTextFormat& f, bool cell = false)
    {
        const QByteArray b = formatBytes(f, cell);
        auto it = ids_.constFind(b);
        if (it != ids_.constEnd())
            return *it;
        const quint32 id = quint32(formats_.size());
        formats_.push_back(b);
        ids_.insert(b, id);
        return id;
    }

    const Cached& byIndex(int index)
    {
        if (index < 0 || index >= qsizetype(cache_.size()))
            return none_; // Qt never hands out such an index
        Cached& c = cache_[size_t(index)];
        if (c.id < 0) {
            const QTextFormat& f = all_.at(index);
            c.id = formatId(f);
            c.object = f.hasProperty(QTextFormat::ObjectIndex) ? f.objectIndex() : -1;
            if (f.isImageFormat())
                c.picture = f.toImageFormat().name();
            parseAttachmentHref(f.stringProperty(QTextFormat::AnchorHref), &c.attachment, nullptr);
        }
        return c;
    }

    quint32 listOf(int object)
    {
        if (object < 0)
            return 0;
        auto* list = qobject_cast<QTextList*>(doc_->object(object));
        if (!list)
            return 0;
        auto it = listIds_.constFind(object);
        if (it != listIds_.constEnd())
            return *it;
        lists_.push_back(formatId(list->format()));
        const quint32 id = quint32(lists_.size());
        listIds_.insert(object, id);
        return id;
    }

    void flushText()
    {
        if (!textOpen_)
            return;
        steps_.u8(Text);
        steps_.u32(textFormat_);
        steps_.u32(textLength_);
        textOpen_ = false;
    }

    void addText(quint32 format, const QString& s)
    {
        if (textOpen_ && textFormat_ != format)
            flushText();
        if (!textOpen_) {
            textOpen_ = true;
            textFormat_ = format;
            textLength_ = 0;
        }
        text_ += s;
        textLength_ += quint32(s.size());
    }

    void items(QTextFrame::iterator it)
    {
        bool exists = true; // a container starts with a block, and so does the place after a frame
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* f = it.currentFrame()) {
                frame(f);
                exists = true;
            } else {
                block(it.currentBlock(), exists);
                exists = false;
            }
        }
    }

    void block(const QTextBlock& b, bool exists)
    {
        const Cached& bf = byIndex(b.blockFormatIndex());
        const Cached& cf = byIndex(b.charFormatIndex());
        const quint32 list = listOf(bf.object);
        const auto bfId = quint32(bf.id), cfId = quint32(cf.id);
        if (exists) {
            flushText();
            steps_.u8(SetBlock);
            steps_.u32(bfId);
            steps_.u32(cf.object >= 0 ? kKeep : cfId);
            steps_.u32(list);
        } else if (bfId == lastBlockFormat_ && list == lastList_ && cf.object < 0) {
            addText(cfId, QString(kParagraph));
        } else {
            flushText();
            steps_.u8(NewBlock);
            steps_.u32(bfId);
            steps_.u32(cfId);
            steps_.u32(list);
        }
        lastBlockFormat_ = bfId;
        lastList_ = list;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const Cached& cf = byIndex(f.charFormatIndex());
            addText(quint32(cf.id), f.text());
            if (resources_ && !cf.picture.isNull())
                resources_->insert(cf.picture);
            if (resources_ && !cf.attachment.isNull())
                resources_->insert(cf.attachment);
        }
    }

    void frame(QTextFrame* f)
    {
        flushText();
        if (auto* t = qobject_cast<QTextTable*>(f)) {
            steps_.u8(Table);
            steps_.u32(formatId(t->format()));
            steps_.u32(quint32(t->rows()));
            steps_.u32(quint32(t->columns()));
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    steps_.u8(Cell);
                    steps_.u32(quint32(r));
                    steps_.u32(quint32(c));
                    steps_.u32(quint32(cell.rowSpan()));
                    steps_.u32(quint32(cell.columnSpan()));
                    steps_.u32(formatId(cell.format(), true));
                    items(cell.begin());
                    flushText();
                }
        } else {
            steps_.u8(Frame);
            steps_.u32(formatId(f->frameFormat()));
            items(f->begin());
            flushText();
        }
        steps_.u8(EndFrame);
    }

    const QTextDocument* doc_;
    QSet<QString>* resources_;
    const QList<QTextFormat> all_;
    std::vector<Cached> cache_;
    const Cached none_;
    QHash<QByteArray, quint32> ids_;
    std::vector<QByteArray> formats_;
    QHash<int, quint32> listIds_;
    std::vector<quint32> lists_;
    QString text_;
    ByteWriter steps_;
    bool textOpen_ = false;
    quint32 textFormat_ = 0, textLength_ = 0;
    quint32 lastBlockFormat_ = kKeep, lastList_ = 0;
};

// ---- decoding -------------------------------------------------------------------

class Decoder {
public:
    Decoder(const QByteArray& data, QTextDocument* doc, const BodyLimits& limits)
        : r_(data.constData(), data.size()), doc_(doc), limits_(limits), cursor_(doc)
    { }

    bool run()
    {
        if (!readFormats() || !readLists())
            return false;
        const QTextFormat* root = format(r_.u32(), QTextFormat::FrameFormat);
        if (!root || root->hasProperty(QTextFormat::ObjectType))
            return false;
        // Decoded once and checked by the decoder, not by encoding it back: the
        // text can be many megabytes.
        const QByteArray utf8 = r_.bytes();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        text_ = decoder(utf8);
        if (!r_.ok() || decoder.hasError() || !plainText(text_))
            return false;
        // Qt compares formats with their properties in the order they were
        // set; the document's own root format stays when it holds the same.
        if (doc_->rootFrame()->frameFormat().properties() != root->properties())
            doc_->rootFrame()->setFrameFormat(root->toFrameFormat());
        stack_.push_back(Context{});
        expectBlock_ = true;
        qint64 steps = 0;
        while (r_.ok()) {
            if (++steps > limits_.maxSteps)
                return false;
            const quint8 code = r_.u8();
            if (!r_.ok())
                return false;
            if (code == End)
                break;
            if (!step(code))
                return false;
        }
        return r_.ok() && r_.atEnd() && stack_.size() == 1 && !expectBlock_ && textPos_ == text_.size();
    }

private:
    struct Context {
        QTextFrame* frame = nullptr; // none for the root
        QTextTable* table = nullptr;
        int rows = 0, columns = 0;
        std::vector<bool> taken;
        int scan = 0; // first cell slot not yet covered
        bool inCell = false;
    };

    static bool plainText(const QString& s)
    {
        // Paragraphs come only as U+2029 and frames only as steps.
        for (QChar c : s)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0xfdd0) || c == QChar(0xfdd1))
                return false;
        return true;
    }

    bool readFormats()
    {
        const quint32 n = r_.u32();
        if (!r_.ok() || n > quint32(limits_.maxFormats))
            return false;
        formats_.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            const quint8 type = r_.u8();
            const quint16 count = r_.u16();
            if (!r_.ok() || count > limits_.maxProperties)
                return false;
            if (type != QTextFormat::BlockFormat && type != QTextFormat::CharFormat && type != QTextFormat::ListFormat
                && type != QTextFormat::FrameFormat)
                return false;
            QTextFormat f(type);
            qint64 last = -1;
            for (quint16 k = 0; k < count; ++k) {
                const quint32 id = r_.u32();
                const QVariant v = readValue(r_);
                // Sorted, once each, and never an object link of its own.
                if (!r_.ok() || qint64(id) <= last || id == QTextFormat::ObjectIndex || id > 0x7fffffffu)
                    return false;
                last = id;
                f.setProperty(int(id), v);
            }
            formats_.push_back(f);
        }
        return true;
    }

    bool readLists()
    {
        const quint32 n = r_.u32();
        if (!r_.ok() || n > quint32(limits_.maxFormats))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            const QTextFormat* f = format(r_.u32(), QTextFormat::ListFormat);
            if (!f || f->hasProperty(QTextFormat::ObjectType))
                return false;
            listFormats_.push_back(f->toListFormat());
        }
        lists_.assign(n, nullptr);
        return r_.ok();
    }

    const QTextFormat* format(quint32 id, int type) const
    {
        if (id >= formats_.size() || formats_[id].type() != type)
            return nullptr;
        return &formats_[id];
    }

    // Block format, block character format (none when Qt's own is kept) and list.
    bool blockFormats(QTextBlockFormat& bf, std::optional<QTextCharFormat>& cf, quint32& list)
    {
        const QTextFormat* b = format(r_.u32(), QTextFormat::BlockFormat);
        const quint32 c = r_.u32();
        list = r_.u32();
        if (!b || b->hasProperty(QTextFormat::ObjectType) || list > lists_.size())
            return false;
        bf = b->toBlockFormat();
        if (c == kKeep)
            return true;
        const QTextFormat* f = format(c, QTextFormat::CharFormat);
        if (!f || !textFormatOk(*f))
            return false;
        cf = f->toCharFormat();
        return true;
    }

    static bool textFormatOk(const QTextFormat& f)
    {
        return !f.hasProperty(QTextFormat::ObjectType) || f.objectType() == QTextFormat::ImageObject;
    }

    void joinList(quint32 list)
    {
        if (list == 0)
            return;
        QTextList*& l = lists_[list - 1];
        if (!l)
            l = cursor_.createList(listFormats_[list - 1]);
        else if (cursor_.block().textList() != l)
            l->add(cursor_.block());
    }

    bool inContent() const { return !stack_.back().table || stack_.back().inCell; }

    bool step(quint8 code)
    {
        switch (code) {
        case SetBlock: {
            QTextBlockFormat bf;
            std::optional<QTextCharFormat> cf;
            quint32 list = 0;
            if (!expectBlock_ || !inContent() || !blockFormats(bf, cf, list))
                return false;
            cursor_.setBlockFormat(bf);
            if (cf)
                cursor_.setBlockCharFormat(*cf);
            joinList(list);
            expectBlock_ = false;
            return true;
        }
        case NewBlock: {
            QTextBlockFormat bf;
            std::optional<QTextCharFormat> cf;
            quint32 list = 0;
            if (expectBlock_ || !inContent() || !blockFormats(bf, cf, list) || !cf)
                return false;
            cursor_.insertBlock(bf, *cf);
            joinList(list);
            return true;
        }
        case Text: {
            const QTextFormat* f = format(r_.u32(), QTextFormat::CharFormat);
            const quint32 n = r_.u32();
            if (expectBlock_ || !inContent() || !f || !textFormatOk(*f) || n == 0 || n > text_.size() - textPos_)
                return false;
            cursor_.insertText(text_.mid(textPos_, n), f->toCharFormat());
            textPos_ += n;
            return true;
        }
        case Table: return table();
        case Cell: return cell();
        case Frame: {
            const QTextFormat* f = format(r_.u32(), QTextFormat::FrameFormat);
            if (expectBlock_ || !inContent() || !f || f->hasProperty(QTextFormat::ObjectType))
                return false;
            if (int(stack_.size()) > limits_.maxDepth)
                return false;
            Context c;
            c.frame = cursor_.insertFrame(f->toFrameFormat());
            if (!c.frame)
                return false;
            stack_.push_back(std::move(c));
            expectBlock_ = true;
            return true;
        }
        case EndFrame: {
            Context& c = stack_.back();
            if (!c.frame || expectBlock_)
                return false;
            while (c.scan < c.rows * c.columns && c.taken[size_t(c.scan)])
                ++c.scan;
            if (c.table && (c.scan < c.rows * c.columns || !c.inCell))
                return false;
            cursor_ = c.frame->lastCursorPosition();
            if (!cursor_.movePosition(QTextCursor::NextBlock))
                return false;
            stack_.pop_back();
            expectBlock_ = true;
            return true;
        }
        default: return false;
        }
    }

    bool table()
    {
        const QTextFormat* f = format(r_.u32(), QTextFormat::FrameFormat);
        const quint32 rows = r_.u32(), columns = r_.u32();
        if (expectBlock_ || !inContent() || !f || !f->isTableFormat())
            return false;
        if (int(stack_.size()) > limits_.maxDepth || rows == 0 || columns == 0 || rows > 100000 || columns > 1000)
            return false;
        cells_ += qint64(rows) * columns;
        if (cells_ > limits_.maxCells)
            return false;
        const QTextTableFormat tf = f->toTableFormat();
        if (tf.hasProperty(QTextFormat::TableColumnWidthConstraints)
            && tf.columnWidthConstraints().size() != qsizetype(columns))
            return false;
        Context c;
        c.table = cursor_.insertTable(int(rows), int(columns), tf);
        if (!c.table)
            return false;
        c.frame = c.table;
        c.rows = int(rows);
        c.columns = int(columns);
        c.taken.assign(size_t(rows) * columns, false);
        stack_.push_back(std::move(c));
        return true;
    }

    bool cell()
    {
        Context& c = stack_.back();
        const quint32 row = r_.u32(), column = r_.u32(), rowSpan = r_.u32(), columnSpan = r_.u32();
        const QTextFormat* f = format(r_.u32(), QTextFormat::CharFormat);
        if (!r_.ok() || !c.table || expectBlock_ || !f)
            return false;
        if (f->hasProperty(QTextFormat::ObjectType) && f->objectType() != QTextFormat::TableCellObject)
            return false;
        // Cells come in reading order; each is the first free slot and covers only free slots.
        while (c.scan < c.rows * c.columns && c.taken[size_t(c.scan)])
            ++c.scan;
        if (c.scan >= c.rows * c.columns || int(row) != c.scan / c.columns || int(column) != c.scan % c.columns)
            return false;
        if (rowSpan < 1 || columnSpan < 1 || rowSpan > quint32(c.rows) - row
            || columnSpan > quint32(c.columns) - column)
            return false;
        for (quint32 y = row; y < row + rowSpan; ++y)
            for (quint32 x = column; x < column + columnSpan; ++x) {
                const size_t slot = size_t(y) * size_t(c.columns) + x;
                if (c.taken[slot])
                    return false;
                c.taken[slot] = true;
            }
        if (rowSpan > 1 || columnSpan > 1)
            c.table->mergeCells(int(row), int(column), int(rowSpan), int(columnSpan));
        QTextTableCell cell = c.table->cellAt(int(row), int(column));
        if (!cell.isValid())
            return false;
        // The spans are the merge's; the rest of the cell's format is ours.
        QTextCharFormat cf = f->toCharFormat();
        const QTextCharFormat merged = cell.format();
        for (int p : {int(QTextFormat::TableCellRowSpan), int(QTextFormat::TableCellColumnSpan)})
            if (merged.hasProperty(p))
                cf.setProperty(p, merged.property(p));
        cell.setFormat(cf);
        cursor_ = cell.firstCursorPosition();
        c.inCell = true;
        expectBlock_ = true;
        return true;
    }

    ByteReader r_;
    QTextDocument* doc_;
    BodyLimits limits_;
    QTextCursor cursor_;
    std::vector<QTextFormat> formats_;
    std::vector<QTextListFormat> listFormats_;
    std::vector<QTextList*> lists_;
    std::vector<Context> stack_;
    QString text_;
    qsizetype textPos_ = 0;
    qint64 cells_ = 0;
    bool expectBlock_ = false;
};

} // namespace

QByteArray encodeBody(const QTextDocument* doc, QSet<QString>* resources)
{
    return Encoder(doc, resources).run();
}

bool decodeBody(const QByteArray& data, QTextDocument* doc, const BodyLimits& limits)
{
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    const bool ok = Decoder(data, doc, limits).run();
    doc->setUndoRedoEnabled(undo);
    return ok;
}

} // namespace yz::office
