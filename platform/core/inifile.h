#pragma once
// Settings files in the classic "[section]" / "key=value" form. Section and key names match
// without regard to ASCII case (as such files always have); values are taken verbatim after the
// "=" with surrounding blanks trimmed. Files are written as UTF-8 and may be read in GB18030.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace yz {

class IniDocument {
public:
    // A missing file gives an empty document. Oversized files (over maxBytes) are treated as
    // unreadable: readable() is false, values read empty and save() refuses to replace them.
    static IniDocument load(const QString& path, qint64 maxBytes = 4 * 1024 * 1024);
    static IniDocument fromText(const QString& text);

    bool readable() const { return readable_; }
    bool exists() const { return exists_; }

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    // Replaces the key's line in place, or adds it at the end of its section (the section is
    // appended when missing). Every other line stays as it was, comments included.
    void setValue(const QString& section, const QString& key, const QString& value);

    QString toText() const;
    // Written through a temporary file and a rename, so a crash leaves the old file or the new one.
    bool save(const QString& path) const;

private:
    std::vector<QString> lines_;
    QString eol_ = QStringLiteral("\n");
    bool readable_ = true;
    bool exists_ = false;
};

// One-shot forms.
QString readIniValue(
    const QString& path, const QString& section, const QString& key, const QString& fallback = QString());
bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace yz
