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
}  // namespace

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

}  // namespace yz::calc
