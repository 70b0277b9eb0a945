// The settings file's rewrite by the data-configuration window: both keys in one save, or no
// change at all.
#include "calculator/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace yz::calc {
namespace {

// Each test gets a fresh temporary folder; path() names 配置.ini inside it.
class SettingsRewrite : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("配置.ini")); }
    void write(const QByteArray& bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray content() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QTemporaryDir dir_;
};

// Existing keys are replaced in place with their CRLF kept. A missing key is added at the end of
// the [配置] section, using the file's \n ending. An empty file gets the section written from
// scratch.
TEST_F(SettingsRewrite, WritesBothKeysAndKeepsEveryOtherLine)
{
    const struct {
        QByteArray before;
        CalculatorSettings values;
        QByteArray after;
    } cases[] = {
        {"[配置]\r\n计算精度=3\r\n小数保留位数=5\r\n", {"50", "0"}, "[配置]\r\n计算精度=50\r\n小数保留位数=0\r\n"},
        {"; note\n[其他]\nx=1\n[配置]\n小数保留位数=5\n", {"7", "8"},
            "; note\n[其他]\nx=1\n[配置]\n小数保留位数=8\n计算精度=7\n"},
        // Stored as typed: no trimming, no check that they are digits.
        {"", {"abc", " 7"}, "[配置]\n计算精度=abc\n小数保留位数= 7\n"},
    };
    for (const auto& c : cases) {
        write(c.before);
        EXPECT_TRUE(writeSettingsFile(path(), c.values)) << c.before.constData();
        EXPECT_EQ(content(), c.after);
        // Reading back trims values, so " 7" returns as "7" even though it was stored with its
        // space.
        const CalculatorSettings back = readSettingsFile(path());
        EXPECT_EQ(back.precision, c.values.precision.trimmed());
        EXPECT_EQ(back.decimalPlaces, c.values.decimalPlaces.trimmed());
    }
}

// A value with CR, LF or NUL would split into extra lines (for example "3\n[x]" would start a new
// section), so the whole save is refused.
TEST_F(SettingsRewrite, RefusalsLeaveTheFileByteForByte)
{
    const QByteArray original("[配置]\r\n计算精度=3\r\n小数保留位数=5\r\n");
    const struct {
        const char* what;
        CalculatorSettings values;
    } cases[] = {
        {"line feed in the first value", {"3\n[x]", "5"}},
        {"carriage return in the second value", {"3", "5\r6"}},
        {"NUL in a value", {QString(QChar(0)), "5"}},
    };
    for (const auto& c : cases) {
        write(original);
        EXPECT_FALSE(writeSettingsFile(path(), c.values)) << c.what;
        EXPECT_EQ(content(), original) << c.what;
    }
}

TEST_F(SettingsRewrite, AFileThatCannotBeReadWholeIsNotReplaced)
{
    // Past the size a settings file may have: reading it fails, so rewriting it would lose it.
    QByteArray big("[配置]\r\n计算精度=3\r\n");
    // 5 MiB of ';' pushes the file past the size the reader accepts.
    big.append(QByteArray(5 * 1024 * 1024, ';'));
    write(big);
    EXPECT_FALSE(writeSettingsFile(path(), {"1", "2"}));
    EXPECT_EQ(content(), big);
}

// Without an existing file the save fails and creates nothing. A folder named 配置.ini is refused as
// well.
TEST_F(SettingsRewrite, AMissingFileIsNotMadeAgain)
{
    EXPECT_FALSE(writeSettingsFile(path(), {"1", "2"}));
    EXPECT_FALSE(QFile::exists(path()));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("配置.ini")));
    EXPECT_FALSE(writeSettingsFile(path(), {"1", "2"}));
}

} // namespace
} // namespace yz::calc
