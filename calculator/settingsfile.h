#pragma once
// The settings file "配置.ini" in the calculator's run folder: section "配置", keys "计算精度"
// (precision of the trigonometric keys) and "小数保留位数" (digits kept after the point).
#include <QString>

namespace yz::calc {

QString settingsFilePath(); // run folder + "/配置.ini"

// Makes the file with its two start values when no file is there. A file that exists is left
// exactly as it is, even when it is empty or lacks a key. Failures are not reported: the keys
// then simply read empty.
void ensureSettingsFile(const QString& path);

struct CalculatorSettings {
    QString precision; // "计算精度", "" when missing
    QString decimalPlaces; // "小数保留位数", "" when missing
};
CalculatorSettings readSettingsFile(const QString& path);

// Writes both keys in one rewrite of the file: afterwards it holds either both new values or
// exactly what it held before. Refused (false, nothing written): a file that is not there (it
// is made only at start), one that cannot be read whole, and a value holding CR, LF or NUL,
// which would break the file's line structure. Values are stored as given.
bool writeSettingsFile(const QString& path, const CalculatorSettings& values);

} // namespace yz::calc
