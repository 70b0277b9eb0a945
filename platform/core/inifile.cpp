#include "core/inifile.h"

#include "core/textcodec.h"

#include <QFile>
#include <QSaveFile>

namespace yz {
namespace {

bool sameName(const QString& a, const QString& b)
{
    // ASCII letters only fold; Chinese names compare exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// "[name]" -> name; other lines -> nullopt.
std::optional<QString> sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.front() == QLatin1Char('[')) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close > 0)
            return t.mid(1, close - 1).trimmed();
    }
    return std::nullopt;
}

bool isComment(const QString& t)
{
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// key line -> (key, value); nullopt for blanks, comments and section lines.
std::optional<std::pair<QString, QString>> keyOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || isComment(t) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    return std::make_pair(t.left(eq).trimmed(), t.mid(eq + 1).trimmed());
}

} // namespace

IniDocument IniDocument::fromText(const QString& text)
{
    IniDocument doc;
    if (text.contains(QLatin1String("\r\n")))
        doc.eol_ = QStringLiteral("\r\n");
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (t.isEmpty())
        return doc;
    QStringList parts = t.split(QLatin1Char('\n'));
    if (!parts.isEmpty() && parts.back().isEmpty())
        parts.pop_back(); // the final line end
    doc.lines_.assign(parts.begin(), parts.end());
    return doc;
}

IniDocument IniDocument::load(const QString& path, qint64 maxBytes)
{
    QFile f(path);
    if (!f.exists())
        return IniDocument();
    bool ok = false;
    const QString text = readTextFile(path, &ok, maxBytes);
    IniDocument doc = ok ? fromText(text) : IniDocument();
    doc.exists_ = true;
    doc.readable_ = ok;
    return doc;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    if (!readable_)
        return std::nullopt;
    bool inSection = false;
    for (const QString& line : lines_) {
        if (auto s = sectionOf(line)) {
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto kv = keyOf(line); kv && sameName(kv->first, key))
            return kv->second;
    }
    return std::nullopt;
}

QString IniDocument::value(const QString& section, const QString& key, const QString& fallback) const
{
    return value(section, key).value_or(fallback);
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString newLine = key + QLatin1Char('=') + value;
    bool inSection = false;
    std::optional<std::size_t> sectionEnd; // index after the section's last non-blank line
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (auto s = sectionOf(lines_[i])) {
            if (inSection)
                break; // a later section starts; ours ended
            inSection = sameName(*s, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (auto kv = keyOf(lines_[i]); kv && sameName(kv->first, key)) {
            lines_[i] = newLine;
            return;
        }
        if (!lines_[i].trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    if (sectionEnd) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), newLine);
        return;
    }
    lines_.push_back(QLatin1Char('[') + section + QLatin1Char(']'));
    lines_.push_back(newLine);
}

QString IniDocument::toText() const
{
    QString out;
    for (const QString& line : lines_) {
        out += line;
        out += eol_;
    }
    return out;
}

bool IniDocument::save(const QString& path) const
{
    if (!readable_)
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toText().toUtf8();
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString readIniValue(const QString& path, const QString& section, const QString& key, const QString& fallback)
{
    return IniDocument::load(path).value(section, key, fallback);
}

bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value)
{
    IniDocument doc = IniDocument::load(path);
    if (!doc.readable())
        return false;
    doc.setValue(section, key, value);
    return doc.save(path);
}

} // namespace yz
