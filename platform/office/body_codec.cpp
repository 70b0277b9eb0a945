// The body form's text and steps: the encoder walks the document's frames and blocks, the decoder
// rebuilds them with a text cursor. The format table they index is read and written in body_formats.cpp.
#include "office/body_codec.h"

#include "office/body_formats.h"
#include "office/byte_io.h"
#include "office/text_document.h"

#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <optional>
#include <vector>

namespace yz::office {

namespace {

enum Step : quint8 { End = 0, SetBlock = 1, NewBlock = 2, Text = 3, Table = 4, Cell = 5, Frame = 6, EndFrame = 7 };
// A block's character format that belongs to a table cell or frame edge: Qt
// sets it when it builds the frame, so it is neither written nor applied.
constexpr quint32 kKeep = 0xffffffffu;
constexpr QChar kParagraph = QChar::ParagraphSeparator;

using bodyform::formatBytes;
using bodyform::readFormats;

// ---- encoding -------------------------------------------------------------------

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
        if (!readFormats(r_, limits_, formats_) || !readLists())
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
        items_.assign(n, 0);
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

    // Layout work so far within the budget (counted before what it counts is built).
    bool affordable() const { return cost_.affordable(limits_.maxLayoutWork); }

    // A block starts in the current container, in `list` (0 = none).
    bool countBlock(quint32 list)
    {
        cost_.tableWork += depthWeight(tables_);
        currentList_ = list;
        if (list != 0)
            countItems(1);
        return affordable();
    }

    // More items of the current block's list: its square grows by 2n + 1 each.
    void countItems(qint64 k)
    {
        qint64& n = items_[currentList_ - 1];
        cost_.listSquares += k * (2 * n + k);
        n += k;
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
            if (!expectBlock_ || !inContent() || !blockFormats(bf, cf, list) || !countBlock(list))
                return false;
            // The paragraph that starts a cell or frame, or follows one, has its frame's character
            // format, which the writer keeps as Qt sets it: one of its own would be written back as
            // the frame's (and in a cell would take the cell's format, its merge with it).
            if (cf && cursor_.blockCharFormat().hasProperty(QTextFormat::ObjectIndex))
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
            if (expectBlock_ || !inContent() || !blockFormats(bf, cf, list) || !cf || !countBlock(list))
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
            const QString piece = text_.mid(textPos_, n);
            cost_.tableWork += qint64(n) * depthWeight(tables_);
            // Each paragraph started inside the text takes the formats, and so the list, of the one before.
            if (currentList_ != 0)
                countItems(piece.count(kParagraph));
            if (!affordable())
                return false;
            cursor_.insertText(piece, f->toCharFormat());
            textPos_ += n;
            return true;
        }
        case Table: return table();
        case Cell: return cell();
        case Frame: {
            const QTextFormat* f = format(r_.u32(), QTextFormat::FrameFormat);
            if (expectBlock_ || !inContent() || !f || f->hasProperty(QTextFormat::ObjectType))
                return false;
            ++cost_.frames;
            if (int(stack_.size()) > limits_.maxDepth || !affordable())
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
            if (c.table)
                --tables_;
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
        if (int(stack_.size()) > limits_.maxDepth || tables_ >= kMaxTableDepth || rows == 0 || columns == 0
            || rows > 100000 || columns > 1000)
            return false;
        ++cost_.frames;
        cost_.tableWork += qint64(rows) * columns * kCellWork * depthWeight(tables_ + 1);
        if (!affordable())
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
        ++tables_;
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
    LayoutCost cost_;
    int tables_ = 0; // tables the cursor is in
    quint32 currentList_ = 0; // list of the current block, 0 for none
    std::vector<qint64> items_; // of each list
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
    // One edit: the cursor then skips finding its place on a line after every insert, and
    // the document tells of its change once.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    const bool ok = Decoder(data, doc, limits).run();
    edit.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    return ok;
}

} // namespace yz::office
