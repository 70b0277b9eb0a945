// The settings file: made once with its start values, never rewritten, read without defaults.
#include "calculator/settingsfile.h"

#include "core/runfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace yz::calc {
namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        yz::setRunFolderOverride(dir_.path());
    }
    void TearDown() override { yz::setRunFolderOverride(QString()); }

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
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_F(SettingsFileTest, PathIsInTheRunFolder)
{
    EXPECT_EQ(settingsFilePath(), path());
}

TEST_F(SettingsFileTest, FirstStartCreatesTheFileWithStartValues)
{
    ensureSettingsFile(settingsFilePath());
    ASSERT_TRUE(QFile::exists(path()));
    const QString text = QString::fromUtf8(content());
    EXPECT_TRUE(text.contains(QStringLiteral("[配置]")));
    EXPECT_TRUE(text.contains(QStringLiteral("计算精度=3")));
    EXPECT_TRUE(text.contains(QStringLiteral("小数保留位数=5")));
    const CalculatorSettings s = readSettingsFile(path());
    EXPECT_EQ(s.precision, QStringLiteral("3"));
    EXPECT_EQ(s.decimalPlaces, QStringLiteral("5"));
}

TEST_F(SettingsFileTest, ExistingFilesAreNeverRewritten)
{
    const QByteArray cases[] = {
        QByteArray(), // empty: both settings empty
        QByteArray("[配置]\r\n计算精度=7\r\n"), // a key missing stays missing
        QByteArray("[配置]\n计算精度=99999999999\n小数保留位数=-4\n"), // hand-edited values
        QByteArray("\x00\xff\xfe\x01[\x80\x81=\x00\n\xc3", 12), // binary junk
    };
    for (const QByteArray& bytes : cases) {
        write(bytes);
        ensureSettingsFile(path());
        EXPECT_EQ(content(), bytes);
    }
}

TEST_F(SettingsFileTest, ReadsWhatIsThereAndNothingElse)
{
    const struct {
        QByteArray bytes;
        const char* precision;
        const char* places;
    } cases[] = {
        {QByteArray(), "", ""},
        {QByteArray("[配置]\r\n计算精度=7\r\n"), "7", ""},
        {QByteArray("[配置]\n计算精度=99999999999\n小数保留位数=-4\n"), "99999999999", "-4"},
        // a file written in the old national encoding
        {QByteArray("[\xc5\xe4\xd6\xc3]\r\n\xbc\xc6\xcb\xe3\xbe\xab\xb6\xc8=4\r\n"), "4", ""},
        {QByteArray("\x00\xff\xfe\x01[\x80\x81=\x00\n\xc3", 12), "", ""},
    };
    for (const auto& c : cases) {
        write(c.bytes);
        const CalculatorSettings s = readSettingsFile(path());
        EXPECT_EQ(s.precision.toStdString(), c.precision);
        EXPECT_EQ(s.decimalPlaces.toStdString(), c.places);
    }
}

TEST_F(SettingsFileTest, AFolderOfThatNameIsNoFileAndNothingBreaks)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("配置.ini")));
    ensureSettingsFile(path());
    const CalculatorSettings s = readSettingsFile(path());
    EXPECT_TRUE(s.precision.isEmpty());
    EXPECT_TRUE(s.decimalPlaces.isEmpty());
}

} // namespace
} // namespace yz::calc
