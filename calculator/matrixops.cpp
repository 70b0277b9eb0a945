/*
 * Converts between MatrixText and DoubleArray and runs the matrix window's operations. Each
 * operation parses its text operands into arrays, hands them to the numeric library and formats
 * the library's result back into text. Parsing splits the text into lines, takes the column count
 * from the last line and turns an oversized text into the empty array. Formatting pads every value
 * to the widest number text. The widget helpers translate line breaks between the boxes' LF form
 * and the CR LF of MatrixText.
 */
#include "calculator/matrixops.h"

#include "core/numtext.h"
#include "numeric/matrix.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace yz::calc {

namespace {

// Lines of the text; trailing empty ones are dropped so that a final Enter does not leave an
// empty last line (which would mean no columns and so no matrix).
std::vector<QStringView> splitLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.push_back(text.sliced(start, i - start));
        // A CR LF pair counts as one break, and a lone CR or LF also breaks, so "1\r\n2" and
        // "1\r2" both give two lines.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // The text after the last break is always pushed, so a text with no break at all is one line.
    lines.push_back(text.sliced(start));
    while (!lines.empty() && lines.back().trimmed().isEmpty())
        lines.pop_back();
    return lines;
}

qsizetype countValues(QStringView line)
{
    // Every comma separates two values, so "1,,2" counts 3 and "1,2," also counts 3, the last of
    // them empty.
    return line.count(QLatin1Char(',')) + 1;
}

DoubleArray parsed(QStringView text)
{
    DoubleArray a;
    // A text without lines leaves `a` untouched, so the operand is then the default-constructed
    // array.
    parseMatrixText(MatrixOps{}, a, text);
    return a;
}

QString formatted(const DoubleArray& a)
{
    return formatMatrixText(MatrixOps{}, a);
}

} // namespace

void parseMatrixText(const MatrixOps&, DoubleArray& out, QStringView text)
{
    const std::vector<QStringView> lines = splitLines(text);
    if (lines.empty())
        return;
    const std::size_t rows = lines.size();
    const std::size_t cols = std::size_t(countValues(lines.back()));
    // Here rows is at least 1, so dividing the bound by rows checks rows*cols against it without
    // the product overflowing; e.g. 600 rows of 500 values gives 500 > 416 and an empty array.
    if (rows > kMaxMatrixTextElements || cols > kMaxMatrixTextElements / rows) {
        out = DoubleArray();
        return;
    }
    DoubleArray a(rows, cols);
    for (std::size_t i = 0; i < rows; ++i) {
        std::size_t j = 0;
        for (QStringView piece : lines[i].tokenize(QLatin1Char(','))) {
            // Values past the last line's count are dropped, and columns that a shorter line lacks
            // keep the array's starting value.
            if (j == cols)
                break;
            a.at(i, j++) = yz::textToNumber(piece);
        }
    }
    out = std::move(a);
}

QString formatMatrixText(const MatrixOps&, const DoubleArray& m)
{
    if (m.empty() || !m.consistent())
        return QString();
    // Number texts are ASCII: kept as bytes until they go into the result.
    std::vector<std::string> texts;
    texts.reserve(m.values.size());
    std::size_t width = 0;
    for (double v : m.values) {
        texts.push_back(yz::numberToText(v));
        width = std::max(width, texts.back().size());
    }
    const QString padding(qsizetype(width), QLatin1Char(' '));
    QString out;
    // Each row takes cols values of width characters plus one separator each, and one line break;
    // e.g. 2 rows of 3 with width 4 reserves 2*(3*5+1) = 32.
    out.reserve(qsizetype(m.rows * (m.cols * (width + 1) + 1)));
    for (std::size_t i = 0; i < m.rows; ++i) {
        if (i > 0)
            out += QLatin1String("\r\n");
        for (std::size_t j = 0; j < m.cols; ++j) {
            const std::string& t = texts[i * m.cols + j];
            out += QLatin1String(t.data(), qsizetype(t.size()));
            // Left-aligned: with width 3, "1" becomes "1  ", and the last value of a row is padded
            // too.
            out += QStringView(padding).left(qsizetype(width - t.size()));
            if (j + 1 < m.cols)
                out += QLatin1Char(',');
        }
    }
    return out;
}

QString multiplyMatrices(const MatrixOps&, QStringView a, QStringView b)
{
    return formatted(yz::numeric::matrixMultiply(parsed(a), parsed(b)));
}

QString addMatrices(const MatrixOps&, QStringView a, QStringView b)
{
    return formatted(yz::numeric::matrixAdd(parsed(a), parsed(b)));
}

QString invertMatrix(const MatrixOps&, QStringView a)
{
    double determinant = 0; // the library hands it back; the window does not show it
    return formatted(yz::numeric::matrixInverse(parsed(a), &determinant));
}

QString transposeMatrix(const MatrixOps&, QStringView a)
{
    return formatted(yz::numeric::matrixTranspose(parsed(a)));
}

QString scaleMatrix(const MatrixOps&, const DoubleArray& m, double factor)
{
    return formatted(yz::numeric::matrixScale(m, factor));
}

QString matrixTextFromWidget(const QString& widgetText)
{
    QString t = widgetText;
    // The order matters: turning CR LF into LF first keeps the lone-CR step from doubling it, then
    // every break is an LF that is widened exactly once to CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

QString matrixTextToWidget(const QString& matrixText)
{
    QString t = matrixText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

} // namespace yz::calc
