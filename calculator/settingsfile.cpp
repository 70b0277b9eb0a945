/*
 * Reads and writes the calculator's two settings in the INI file in the run folder.
 * ensureSettingsFile creates the file with start values, readSettingsFile loads both keys, and
 * writeSettingsFile checks both values and then rewrites them together.
 */
#include "calculator/settingsfile.h"

#include "core/fileops.h"
#include "core/inifile.h"
#include "core/runfolder.h"

#include <QFile>

namespace yz::calc {

namespace {
const QString kSection = QStringLiteral("配置");
const QString kPrecisionKey = QStringLiteral("计算精度");
const QString kPlacesKey = QStringLiteral("小数保留位数");

// A line break would start a new line (or section) of its own in the file.
bool fitsOnOneLine(const QString& value)
{
    // For example, "3\n[x]" is refused, because it would add a line of its own; NUL is refused as
    // well.
    for (QChar c : value)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return false;
    return true;
}
} // namespace

QString settingsFilePath()
{
    return yz::runPath(QStringLiteral("\\配置.ini"));
}

void ensureSettingsFile(const QString& path)
{
    if (path.isEmpty() || yz::fileExists(path))
        return;
    {
        QFile f(path);
        // NewOnly makes the open fail if the file appeared in the meantime, so an existing file is
        // never overwritten, and after a failure no start values are written.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
    }
    yz::writeIniValue(path, kSection, kPrecisionKey, QStringLiteral("3"));
    yz::writeIniValue(path, kSection, kPlacesKey, QStringLiteral("5"));
}

CalculatorSettings readSettingsFile(const QString& path)
{
    CalculatorSettings s;
    if (path.isEmpty())
        return s;
    const yz::IniDocument doc = yz::IniDocument::load(path);
    s.precision = doc.value(kSection, kPrecisionKey).value_or(QString());
    s.decimalPlaces = doc.value(kSection, kPlacesKey).value_or(QString());
    return s;
}

bool writeSettingsFile(const QString& path, const CalculatorSettings& values)
{
    if (path.isEmpty() || !fitsOnOneLine(values.precision) || !fitsOnOneLine(values.decimalPlaces))
        return false;
    yz::IniDocument doc = yz::IniDocument::load(path);
    // Loading first and refusing a missing or unreadable file keeps a write from creating the file
    // or dropping keys it could not read.
    if (!doc.exists() || !doc.readable())
        return false;
    doc.setValue(kSection, kPrecisionKey, values.precision);
    doc.setValue(kSection, kPlacesKey, values.decimalPlaces);
    return doc.save(path);
}

} // namespace yz::calc
