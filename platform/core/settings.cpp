#include "core/settings.h"

#include "core/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace yz {

const std::map<QString, QString>& ImplSettings::defaultTable()
{
    static const std::map<QString, QString> table = {
        // Must equal the password the installed store was made with.
        {QStringLiteral("store/accessPassword"), QStringLiteral("13579246801")},
        // Login name and password of the installed account.
        {QStringLiteral("store/defaultAccount"), QStringLiteral("yzmm")},
        {QStringLiteral("programs/browser"), QStringLiteral("sensible-browser")},
        {QStringLiteral("programs/textViewer"), QStringLiteral("xdg-open")},
        // Speech reader and the about window.
        // Speech data folder; empty = the speech library's own.
        {QStringLiteral("speech/dataPath"), QString()},
        // Voices offered by the reader, in this order, where the data has them ("|" between).
        {QStringLiteral("speech/voices"),
            QStringLiteral("Chinese (Mandarin, latin as English)|English (Great Britain)|English (America)|"
                           "English (Received Pronunciation)|English (Scotland)|English (Lancaster)|"
                           "English (West Midlands)|English (Caribbean)|English (America, New York City)")},
        // Installers started by the speech installer window; a path "\a\b" lies under the run folder.
        {QStringLiteral("speech/libraryInstaller"), QStringLiteral("\\vodsys\\vode\\setup.exe")},
        {QStringLiteral("speech/patchInstaller"), QStringLiteral("\\vodsys\\vodc\\setup.exe")},
        // The contact e-mail address shown by the about window.
        {QStringLiteral("about/contactAddress"), QString()},
        // Mail problem report, weather page and time-service clocks.
        // An SMTP server that offers STARTTLS ("starttls") or TLS from the first byte ("tls"): the
        // report is never sent in the clear. An empty server, account or password fails the connect.
        {QStringLiteral("mail/server"), QString()},
        {QStringLiteral("mail/port"), QStringLiteral("25")},
        {QStringLiteral("mail/security"), QStringLiteral("starttls")},
        {QStringLiteral("mail/account"), QString()},
        {QStringLiteral("mail/password"), QString()},
        {QStringLiteral("mail/sender"), QString()},
        {QStringLiteral("mail/recipient"), QString()},
        {QStringLiteral("mail/copyRecipient"), QString()},
        // Certificate authorities the server's certificate is checked against; empty = the system's.
        {QStringLiteral("mail/caFile"), QString()},
        // Scheme and host, no path and no trailing "/".
        {QStringLiteral("web/weatherSite"), QStringLiteral("http://www.nmc.cn")},
        // "host" or "host:port" of an (S)NTP server.
        {QStringLiteral("web/timeServer"), QStringLiteral("ntp.ntsc.ac.cn")},
    };
    return table;
}

ImplSettings ImplSettings::defaults()
{
    ImplSettings s;
    s.values_ = defaultTable();
    return s;
}

QString ImplSettings::filePathIn(const QString& runFolder)
{
    return QDir(runFolder).filePath(QStringLiteral("yzlib/yzbox.ini"));
}

ImplSettings ImplSettings::load(const QString& file)
{
    ImplSettings s = defaults();
    const IniDocument doc = IniDocument::load(file, 1024 * 1024);
    if (!doc.readable())
        return s;
    for (auto& [key, val] : s.values_) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        if (auto v = doc.value(key.left(slash), key.mid(slash + 1)))
            val = *v;
    }
    return s;
}

QString ImplSettings::value(const QString& key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? QString() : it->second;
}

void ImplSettings::setValue(const QString& key, const QString& value)
{
    const auto it = values_.find(key);
    if (it != values_.end())
        it->second = value;
}

QStringList ImplSettings::command(const QString& key) const
{
    return QProcess::splitCommand(value(key));
}

bool ImplSettings::writeNew(const QString& file) const
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    // O_EXCL: never replace a file that appeared meanwhile; 0600 from the first byte on.
    const QByteArray native = QFile::encodeName(file);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    IniDocument doc;
    for (const auto& [key, val] : values_) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        doc.setValue(key.left(slash), key.mid(slash + 1), val);
    }
    const QByteArray bytes = doc.toText().toUtf8();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        QFile::remove(file);
    return ok;
}

} // namespace yz
