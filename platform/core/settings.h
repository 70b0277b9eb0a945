#pragma once
// The notebook's settings of the implementation: values the program needs but must not carry in
// its code (the store's access password, the default account, mail and web addresses, the
// commands that start other programs). They live in yzlib/yzbox.ini under the run folder, made
// once by the install step, readable by the owner only. Secrets read from it are never logged
// or shown.
#include <QString>
#include <QStringList>
#include <map>

namespace yz {

class ImplSettings {
public:
    // Keys are "section/name", e.g. "store/accessPassword". Every key has a default; a missing,
    // empty, unreadable or oversized file leaves every value at its default.
    static ImplSettings defaults();
    static ImplSettings load(const QString& file);
    static QString filePathIn(const QString& runFolder); // runFolder + "/yzlib/yzbox.ini"

    // The value of a key, or "" for a key we do not know.
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value); // known keys only
    // A command setting split into an argument vector (quotes group words; no shell involved).
    QStringList command(const QString& key) const;

    QString accessPassword() const { return value(QStringLiteral("store/accessPassword")); }
    QString defaultAccount() const { return value(QStringLiteral("store/defaultAccount")); }
    QStringList browserCommand() const { return command(QStringLiteral("programs/browser")); }
    QStringList textViewerCommand() const { return command(QStringLiteral("programs/textViewer")); }

    // Writes every key to a new file with owner-only permissions. Refuses (false) when the file
    // exists already: it may hold the user's own values.
    bool writeNew(const QString& file) const;

    static const std::map<QString, QString>& defaultTable();

private:
    std::map<QString, QString> values_;
};

} // namespace yz
