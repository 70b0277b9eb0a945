#include "office/html_cost.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <map>
#include <vector>

namespace yz::office {

namespace {

// Past any budget, and small enough that a sum of two such stays in range.
constexpr qint64 kPast = qint64(1) << 52;
// A span larger than this is taken as this (Qt's tables are far narrower).
constexpr qint64 kMaxSpan = qint64(1) << 24;

qint64 sum(qint64 a, qint64 b)
{
    return std::min(a + b, kPast);
}

qint64 product(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) || r > kPast ? kPast : r;
}

enum class Kind : quint8 { Other, Table, Frame, Row, Cell, List, Paragraph, Item, Block };

// Element names the count tells apart; any other keeps its name for its close tag.
Kind kindOf(const QString& name)
{
    if (name == QLatin1String("table"))
        return Kind::Table;
    if (name == QLatin1String("tr"))
        return Kind::Row;
    if (name == QLatin1String("td") || name == QLatin1String("th"))
        return Kind::Cell;
    if (name == QLatin1String("ul") || name == QLatin1String("ol"))
        return Kind::List;
    if (name == QLatin1String("p"))
        return Kind::Paragraph;
    if (name == QLatin1String("li"))
        return Kind::Item;
    static const QStringList blocks = {QStringLiteral("div"), QStringLiteral("dl"), QStringLiteral("dt"),
        QStringLiteral("dd"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("pre"), QStringLiteral("blockquote"),
        QStringLiteral("center"), QStringLiteral("address"), QStringLiteral("hr")};
    if (blocks.contains(name))
        return Kind::Block;
    return Kind::Other;
}

// Paragraphs start at these and end after them.
bool startsParagraph(Kind kind)
{
    return kind == Kind::List || kind == Kind::Paragraph || kind == Kind::Item || kind == Kind::Block;
}

// Elements whose white space Qt's own HTML never keeps (it writes a line break after their tags).
bool holdsNoText(Kind kind)
{
    return kind == Kind::Table || kind == Kind::Row || kind == Kind::Cell || kind == Kind::List;
}

// Elements that hold nothing, so their tags open none.
bool isVoid(const QString& name)
{
    static const QStringList names = {QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img"),
        QStringLiteral("meta"), QStringLiteral("link"), QStringLiteral("input"), QStringLiteral("col"),
        QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("param"), QStringLiteral("wbr")};
    return names.contains(name);
}

// Row groups and the like only group rows: the count looks through them.
bool isTransparent(const QString& name)
{
    return name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot");
}

struct Tag {
    QString name; // lower case, character references resolved
    bool close = false;
    qint64 colSpan = 1, rowSpan = 1;
    bool frame = false; // a table Qt builds as a frame (or as no frame at all: the root's)
};

struct Element {
    QString name;
    Kind kind = Kind::Other;
    int table = -1; // innermost table at or below it (an index into the tables)
    int list = -1; // innermost list at or below it
    int level = 0; // tables it is in, itself included
    bool inFrame = false; // the innermost table or frame it is in is a frame
};

struct Table {
    int level = 1;
    qint64 rows = 0, width = 0, widest = 0; // width: the row being read
    qint64 spill = 0; // columns taken by cells of rows above that reach into the next
    std::map<qint64, qint64> spillEnds; // row -> columns of spans that end before it
    qint64 cells = 0; // cells given, each with its first paragraph
    qint64 widths = 0; // of the rows read
    qint64 counted = 0; // work of its cells counted so far
    qsizetype element = 0; // where it is in the stack of open elements
    qsizetype row = -1; // its open row there, -1 when none
};

class Scanner {
public:
    Scanner(QStringView html, qint64 stopAbove) : s_(html), stop_(stopAbove) { }

    LayoutCost run()
    {
        qsizetype text = 0; // start of the text before the next tag
        for (qsizetype i = s_.indexOf(QLatin1Char('<')); i >= 0 && !past(); i = s_.indexOf(QLatin1Char('<'), i)) {
            characters(text, i);
            i = markup(i);
            text = i;
        }
        if (!past())
            characters(text, s_.size());
        popTo(0);
        return cost_;
    }

private:
    bool past() const { return cost_.work() > stop_; }
    int level() const { return std::max(stack_.empty() ? 0 : stack_.back().level, floorLevel_); }
    qint64 weight() const { return depthWeight(level()); }
    void add(qint64 n) { cost_.tableWork = sum(cost_.tableWork, product(n, weight())); }

    // ---- what lands in a cell ------------------------------------------------------------
    // Counted inside tables only (nothing outside costs more than its pages). Each character
    // counts, and each paragraph (its end is one character more); a cell's own first one is
    // counted with the cell.

    // The text from `from` to `to`.
    void characters(qsizetype from, qsizetype to)
    {
        if (from >= to || level() == 0)
            return;
        if (!stack_.empty() && holdsNoText(stack_.back().kind)) {
            bool blank = true;
            for (qsizetype k = from; k < to && blank; ++k)
                blank = s_[k].isSpace();
            if (blank)
                return;
        }
        content(to - from);
    }

    // Characters in the paragraph being written; after an ended one they start the next.
    void content(qint64 n)
    {
        if (level() == 0)
            return;
        add(n + (ended_ ? 1 : 0));
        ended_ = false;
        emptyStart_ = false;
    }

    // A paragraph starts: a new one, unless nothing has been written in the one a cell (or the
    // place after a table) starts with.
    void paragraph()
    {
        if (level() > 0 && !emptyStart_)
            add(1);
        emptyStart_ = false;
        ended_ = false;
    }

    void freshStart()
    {
        emptyStart_ = true;
        ended_ = false;
    }

    // The paragraph Qt puts after a table or frame, in whatever holds it; a paragraph written
    // next does not go into it.
    void afterFrame()
    {
        if (level() > 0)
            add(1);
        emptyStart_ = false;
        ended_ = true;
    }

    // ---- reading the markup ---------------------------------------------------------

    bool at(qsizetype i, QChar c) const { return i < s_.size() && s_[i] == c; }
    bool space(qsizetype i) const { return i < s_.size() && s_[i].isSpace(); }
    bool endOfTag(qsizetype i) const
    {
        return at(i, QLatin1Char('>')) || (at(i, QLatin1Char('/')) && at(i + 1, QLatin1Char('>')));
    }

    // A word of a tag, its numeric character references resolved (Qt reads "t&#100;" as "td"); a
    // "<" ends it, but not the tag ("<td<" is a cell, "<b<td>" bold).
    QString word(qsizetype& i, bool stopAtEquals)
    {
        QString w;
        while (i < s_.size() && !space(i) && !endOfTag(i) && !at(i, QLatin1Char('<'))
            && !(stopAtEquals && at(i, QLatin1Char('=')))) {
            if (at(i, QLatin1Char('&')) && at(i + 1, QLatin1Char('#')))
                w += reference(i);
            else
                w += s_[i++];
        }
        return w;
    }

    QString quoted(qsizetype& i)
    {
        const QChar q = s_[i++];
        QString w;
        while (i < s_.size() && s_[i] != q) {
            if (at(i, QLatin1Char('&')) && at(i + 1, QLatin1Char('#')))
                w += reference(i);
            else
                w += s_[i++];
        }
        if (i < s_.size())
            ++i;
        return w;
    }

    void skipValue(qsizetype& i, bool quote)
    {
        if (quote) {
            const qsizetype end = s_.indexOf(s_[i], i + 1);
            i = end < 0 ? s_.size() : end + 1;
            return;
        }
        while (i < s_.size() && !space(i) && !endOfTag(i) && !at(i, QLatin1Char('<')))
            ++i;
    }

    // "&#100;" or "&#x64;", the semicolon optional.
    QString reference(qsizetype& i)
    {
        qsizetype j = i + 2;
        const bool hex = at(j, QLatin1Char('x')) || at(j, QLatin1Char('X'));
        if (hex)
            ++j;
        char32_t code = 0;
        const qsizetype digits = j;
        for (; j < s_.size() && j - digits < 8; ++j) {
            const char16_t c = s_[j].unicode();
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            if (d < 0)
                break;
            code = code * (hex ? 16 : 10) + char32_t(d);
        }
        if (j == digits) { // no digits: the ampersand is a character
            ++i;
            return QStringLiteral("&");
        }
        if (at(j, QLatin1Char(';')))
            ++j;
        i = j;
        return QString::fromUcs4(&code, 1);
    }

    // The span a cell asks for: its digits (more than Qt takes, which needs nothing else there).
    static qint64 span(const QString& v)
    {
        const QString t = v.trimmed();
        qint64 n = 0;
        for (qsizetype k = t.startsWith(QLatin1Char('+')) ? 1 : 0; k < t.size() && t[k].isDigit(); ++k)
            n = std::min(n * 10 + t[k].digitValue(), kMaxSpan);
        return std::max<qint64>(n, 1);
    }

    // Qt writes a frame, and the root frame when its format is not the default, as a table of
    // this type, and reads it back as such.
    static bool builtAsFrame(QString style)
    {
        style.remove(QLatin1Char(' '));
        return style.contains(QLatin1String("-qt-table-type:frame"), Qt::CaseInsensitive)
            || style.contains(QLatin1String("-qt-table-type:root"), Qt::CaseInsensitive);
    }

    // The tag at `i`; returns where the text after it starts.
    qsizetype markup(qsizetype i)
    {
        qsizetype j = i + 1;
        if (s_.mid(j).startsWith(QLatin1String("!--"))) {
            const qsizetype end = s_.indexOf(QLatin1String("-->"), j + 3);
            return end < 0 ? s_.size() : end + 3;
        }
        while (space(j))
            ++j;
        Tag tag;
        if (at(j, QLatin1Char('/'))) {
            tag.close = true;
            ++j;
        }
        tag.name = word(j, false).toLower();
        while (j < s_.size() && !at(j, QLatin1Char('>'))) {
            if (space(j) || at(j, QLatin1Char('/')) || at(j, QLatin1Char('<'))) {
                ++j;
                continue;
            }
            const QString name = word(j, true).toLower();
            while (space(j))
                ++j;
            if (!at(j, QLatin1Char('=')))
                continue;
            ++j;
            while (space(j))
                ++j;
            const bool quote = at(j, QLatin1Char('"')) || at(j, QLatin1Char('\''));
            const bool wanted = name == QLatin1String("colspan") || name == QLatin1String("rowspan")
                || (name == QLatin1String("style") && tag.name == QLatin1String("table"));
            if (!wanted) { // passed over unread: Qt writes a long style on every paragraph
                skipValue(j, quote);
                continue;
            }
            const QString value = quote ? quoted(j) : word(j, false);
            if (name == QLatin1String("colspan"))
                tag.colSpan = std::max(tag.colSpan, span(value));
            else if (name == QLatin1String("rowspan"))
                tag.rowSpan = std::max(tag.rowSpan, span(value));
            else if (name == QLatin1String("style"))
                tag.frame = tag.frame || builtAsFrame(value);
        }
        if (j < s_.size())
            ++j;
        // A start tag without a name can become a cell ("<td/><><td" is three): it counts as one.
        if (tag.name.isEmpty() && !tag.close)
            tag.name = QStringLiteral("td");
        apply(tag);
        return j;
    }

    // ---- the elements ---------------------------------------------------------------

    void apply(const Tag& tag)
    {
        const Kind kind = kindOf(tag.name);
        if (tag.name == QLatin1String("br") || tag.name == QLatin1String("img"))
            content(1);
        if (startsParagraph(kind)) {
            if (tag.close)
                ended_ = true;
            else
                paragraph();
        }
        if (tag.name == QLatin1String("hr"))
            ended_ = true; // a rule is a paragraph of its own
        if (tag.name.isEmpty() || isTransparent(tag.name))
            return;
        if (tag.close) {
            close(tag.name);
            return;
        }
        switch (kind) {
        case Kind::Table:
            if (tag.frame)
                openFrame();
            else
                openTable();
            break;
        case Kind::Row:
        case Kind::Cell:
            if (!stack_.empty() && stack_.back().inFrame) { // in a frame a cell is only a paragraph
                paragraph();
                push(tag.name, Kind::Block);
            } else if (kind == Kind::Row) {
                row();
            } else {
                cell(tag);
            }
            break;
        case Kind::List: push(tag.name, Kind::List); break;
        case Kind::Paragraph:
        case Kind::Item:
            // Neither nests in itself: one ends the one it would open in.
            if (!stack_.empty() && stack_.back().kind == kind)
                popTo(qsizetype(stack_.size()) - 1);
            if (kind == Kind::Item)
                item();
            push(tag.name, kind);
            break;
        case Kind::Frame:
        case Kind::Block:
        case Kind::Other:
            if (!isVoid(tag.name) && !tag.name.startsWith(QLatin1Char('!')) && !tag.name.startsWith(QLatin1Char('?')))
                push(tag.name, kind);
            break;
        }
    }

    void push(const QString& name, Kind kind)
    {
        Element e;
        if (!stack_.empty()) {
            e.table = stack_.back().table;
            e.list = stack_.back().list;
            e.level = stack_.back().level;
            e.inFrame = stack_.back().inFrame;
        }
        e.name = name;
        e.kind = kind;
        if (kind == Kind::List) {
            e.list = int(lists_.size());
            lists_.push_back(0);
        }
        open_[name].push_back(qsizetype(stack_.size()));
        stack_.push_back(std::move(e));
    }

    // A close tag ends the nearest open element of its name and all inside it; none, nothing.
    void close(const QString& name)
    {
        const auto it = open_.constFind(name);
        if (it != open_.constEnd() && !it->empty())
            popTo(it->back());
    }

    // Ends the elements from `depth` up.
    void popTo(qsizetype depth)
    {
        while (qsizetype(stack_.size()) > depth) {
            const Kind kind = stack_.back().kind;
            const int table = stack_.back().table;
            open_[stack_.back().name].pop_back();
            stack_.pop_back(); // what follows it is counted in what holds it
            if (kind == Kind::Table)
                closeTable(table);
            else if (kind == Kind::Frame)
                closeFrame();
            else if (kind == Kind::Row)
                endRow(tables_[size_t(table)]);
        }
    }

    // ---- tables -----------------------------------------------------------------------

    void openTable()
    {
        ++cost_.frames;
        // Qt may put what follows a table opened right in another (not in a cell) into it.
        if (!stack_.empty() && (stack_.back().kind == Kind::Table || stack_.back().kind == Kind::Row))
            floorLevel_ = std::max(floorLevel_, level() + 1);
        Table t;
        t.level = level() + 1;
        t.element = qsizetype(stack_.size());
        tables_.push_back(t);
        push(QStringLiteral("table"), Kind::Table);
        stack_.back().table = int(tables_.size()) - 1;
        stack_.back().level = t.level;
        stack_.back().inFrame = false;
    }

    // A frame holds paragraphs where it is, the first one its own, and one follows it.
    void openFrame()
    {
        ++cost_.frames;
        push(QStringLiteral("table"), Kind::Frame);
        stack_.back().inFrame = true;
        if (level() > 0)
            add(1);
        freshStart();
    }

    void closeFrame() { afterFrame(); }

    // The table a row or cell goes into: the innermost open one, or a new one.
    int tableForCell()
    {
        if (stack_.empty() || stack_.back().table < 0)
            openTable();
        return stack_.back().table;
    }

    void row()
    {
        const int t = tableForCell();
        popTo(tables_[size_t(t)].element + 1);
        startRow(t);
    }

    void startRow(int t)
    {
        Table& table = tables_[size_t(t)];
        const qint64 index = table.rows++;
        for (auto it = table.spillEnds.begin(); it != table.spillEnds.end() && it->first <= index;) {
            table.spill -= it->second;
            it = table.spillEnds.erase(it);
        }
        table.width = table.spill;
        push(QStringLiteral("tr"), Kind::Row);
        table.row = qsizetype(stack_.size()) - 1;
        count(table);
    }

    void cell(const Tag& tag)
    {
        int t = tableForCell();
        // A cell outside a row: Qt may put what follows the table into it, and after the rows
        // of a table have ended it makes the cell a table of its own, in the table's last cell.
        if (tables_[size_t(t)].row < 0) {
            if (tables_[size_t(t)].rows > 0) {
                openTable();
                t = stack_.back().table;
            }
            floorLevel_ = std::max(floorLevel_, tables_[size_t(t)].level);
        }
        if (tables_[size_t(t)].row >= 0)
            popTo(tables_[size_t(t)].row + 1);
        else
            row();
        Table& table = tables_[size_t(t)];
        ++table.cells;
        table.width = sum(table.width, tag.colSpan);
        if (tag.rowSpan > 1) {
            table.spill = sum(table.spill, tag.colSpan);
            table.spillEnds[sum(table.rows - 1, tag.rowSpan)] += tag.colSpan;
        }
        count(table);
        push(tag.name, Kind::Cell);
        freshStart();
    }

    void endRow(Table& table)
    {
        table.widest = std::max(table.widest, table.width);
        table.widths = sum(table.widths, table.width);
        table.width = 0;
        table.row = -1;
        count(table);
    }

    // Every row is as wide as the widest; each cell given has its first paragraph, and each
    // place no cell covers is an empty cell of its own.
    void count(Table& table)
    {
        const qint64 wide = std::max(table.widest, table.width);
        const qint64 places = product(table.rows, wide);
        const qint64 used = std::min(sum(table.widths, table.row >= 0 ? table.width : 0), places);
        const qint64 paragraphs = sum(table.cells, places - used);
        const int level = std::max(table.level, floorLevel_);
        const qint64 work = product(sum(product(places, kCellWork), paragraphs), depthWeight(level));
        cost_.tableWork = sum(cost_.tableWork, work - table.counted);
        table.counted = work;
    }

    void closeTable(int t)
    {
        Table& table = tables_[size_t(t)];
        if (table.row >= 0)
            endRow(table);
        afterFrame();
    }

    // ---- lists ------------------------------------------------------------------------

    void item()
    {
        qint64& n = stack_.empty() || stack_.back().list < 0 ? orphans_ : lists_[size_t(stack_.back().list)];
        cost_.listSquares = sum(cost_.listSquares, 2 * n + 1);
        ++n;
    }

    QStringView s_;
    qint64 stop_;
    LayoutCost cost_;
    std::vector<Element> stack_;
    QHash<QString, std::vector<qsizetype>> open_; // where each name is open in the stack
    std::vector<Table> tables_;
    std::vector<qint64> lists_; // items of each list so far
    qint64 orphans_ = 0; // items outside any list, counted as one list
    int floorLevel_ = 0; // what follows some misplaced cells and tables counts as in this many
    bool emptyStart_ = false; // the paragraph a cell or the place after a table starts with is empty
    bool ended_ = false; // a paragraph ended: what follows starts another
};

} // namespace

LayoutCost htmlLayoutCost(QStringView html, qint64 stopAbove)
{
    return Scanner(html, stopAbove).run();
}

} // namespace yz::office
