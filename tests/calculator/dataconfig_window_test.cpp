// DataConfigWindow driven through its units from the calculator's "数据配置" key: what it shows,
// every refusal in its order, and the settings file before and after each check.
#include "calcdriver.h"

#include "calculator/dataconfigwindow.h"
#include "core/textcodec.h"
#include "gui/runtime.h"

#include <QFile>

namespace yz::calc::test {
namespace {

using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::Icon;
using yz::gui::test::msg;

// The settings file a plain CalcRun starts with. The refusal, cancel and close tests compare the
// file with these exact bytes, so any rewrite fails them, even one that writes the same values.
const QByteArray kDefaultFile("[配置]\n计算精度=3\n小数保留位数=5\n");
const QString kPrecisionBox = QStringLiteral("计算精度编辑框");
const QString kPlacesBox = QStringLiteral("小数保留位数编辑框");

// The settings file lives in the harness's run folder. Every read, rewrite and removal in these
// tests goes through this path.
QString iniPath(const CalcRun& r)
{
    return r.h.runFolder() + QStringLiteral("/配置.ini");
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The message every check shows: OK only, no icon, the program's own title.
yz::gui::test::MessageExpect plain(const char* text)
{
    return msg(QString::fromUtf8(text), Buttons::Ok, Icon::None).noTitle();
}

// Replaces a box's text the way a user does: select everything, then type.
void retype(Win& w, const QString& box, const QString& text)
{
    auto u = w.unit(box);
    // Focus comes first so the select-all and delete keys reach this box and not whichever unit
    // held the focus before.
    u.focus();
    u.key(Qt::Key_A, Qt::ControlModifier);
    u.key(Qt::Key_Delete);
    // For an empty text only the delete runs, which leaves the box empty.
    if (!text.isEmpty())
        u.type(text);
}

TEST(DataConfigWindow, ShowsWhatTheFileHoldsNotTheValuesInUse)
{
    CalcRun r;
    bool seen = false;
    // The checks run while the dialog is open. The handler then closes it with 取消 so control goes
    // back to the calculator.
    r.h.onWindow(QStringLiteral("DataConfigWindow"), [&](Win& d) {
        seen = true;
        EXPECT_TRUE(d->modal());
        EXPECT_EQ(d->caption(), QStringLiteral("数据配置"));
        EXPECT_EQ(d->clientWidth(), 255);
        EXPECT_EQ(d->clientHeight(), 168);
        // The boxes show 7 and an empty text, which is what the rewritten file holds, not the 3
        // and 5 in use. The window fills its boxes from the file as it opens.
        EXPECT_EQ(d->unit(kPrecisionBox).text(), QStringLiteral("7"));
        EXPECT_EQ(d->unit(kPlacesBox).text(), QString());
        d.unit(QStringLiteral("取消按钮")).click();
    });
    // The file is rewritten after the calculator has started but before 数据配置 is pressed, so only
    // the window can see the new content.
    r.h.afterStart([&](yz::gui::test::Harness& hh) {
        // The file changes behind the running calculator's back.
        QFile f(iniPath(r));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[配置]\n计算精度=7\n小数保留位数=\n");
        f.close();
        Win w = hh.win(QStringLiteral("CalculatorWindow"));
        play(w, QStringLiteral("数据配置"));
        // Opening the window and cancelling it leaves the values in use as the defaults 3 and 5.
        EXPECT_EQ(globals().gPrecision, QStringLiteral("3"));
        EXPECT_EQ(globals().gDecimalPlaces, QStringLiteral("5"));
    });
    EXPECT_EQ(r.h.run(QStringLiteral("CalculatorWindow")), 0);
    EXPECT_TRUE(seen);

    // A second run starts from the default file, and its boxes show 3 and 5. This confirms that
    // the boxes follow the file.
    CalcRun fresh;
    fresh.h.onWindow(QStringLiteral("DataConfigWindow"), [](Win& d) {
        EXPECT_EQ(d->unit(kPrecisionBox).text(), QStringLiteral("3"));
        EXPECT_EQ(d->unit(kPlacesBox).text(), QStringLiteral("5"));
        d.unit(QStringLiteral("关闭按钮")).pressLeft();
    });
    EXPECT_EQ(fresh.run(QStringLiteral("数据配置")), 0);
}

// (计算精度 text, 小数保留位数 text) -> the one message shown, and the box that gets the focus.
// Nothing is written, the values in use stay, the window stays open with the typed values.
TEST(DataConfigWindow, RefusalsInTheirOrderWriteNothing)
{
    // The table order reflects the check order. Empty boxes come first (precision before places),
    // then the precision's sign, then its fraction, then the same two checks for places, and the
    // limits of 50 last. For example, "-0"/"-1" reports the precision because it is checked first.
    // "1e3" is read as 1000, which is over 50.
    const struct {
        const char* precision;
        const char* places;
        const char* message;
        const char* focus;
    } cases[] = {
        {"", "", "数据不能为空", "计算精度编辑框"},
        {"", "7", "数据不能为空", "计算精度编辑框"},
        {"7", "", "数据不能为空", "小数保留位数编辑框"},
        {"-0", "-1", "计算精度不能为负数", nullptr},
        {"-1.5", "7", "计算精度不能为负数", nullptr},
        {"50.0", "-1", "计算精度不能为小数", nullptr},
        {"7", "-0", "小数保留位数不能为负数", nullptr},
        {"7", "2.", "小数保留位数不能为小数", nullptr},
        {"51", "51", "计算精度不能大于50", nullptr},
        {"1e3", "7", "计算精度不能大于50", nullptr},
        {"50", "51", "小数保留位数不能大于50", nullptr},
        {"0", "99999999999999999999", "小数保留位数不能大于50", nullptr},
    };
    for (const auto& c : cases) {
        // Labels each failure with its precision and places pair, since every case runs in its own
        // CalcRun.
        SCOPED_TRACE(std::string(c.precision) + " / " + c.places);
        CalcRun r;
        r.h.onWindow(QStringLiteral("DataConfigWindow"), [&](Win& d) {
            retype(d, kPrecisionBox, QString::fromUtf8(c.precision));
            retype(d, kPlacesBox, QString::fromUtf8(c.places));
            // The focus is moved to 取消 before 确定 is clicked. If an edit box has the focus
            // afterwards, the refusal put it there, not the earlier typing.
            d.unit(QStringLiteral("取消按钮")).focus();
            d.unit(QStringLiteral("确定按钮")).click();
            // The window object still exists, meaning the refusal left the dialog open.
            EXPECT_TRUE(d) << "a refusal closed the window";
            EXPECT_EQ(d->unit(kPrecisionBox).text(), QString::fromUtf8(c.precision));
            EXPECT_EQ(d->unit(kPlacesBox).text(), QString::fromUtf8(c.places));
            if (c.focus) {
                EXPECT_TRUE(d->unit(QString::fromUtf8(c.focus)).widget()->hasFocus());
            }
            // The file is checked while the window is still open, right after the refused 确定.
            EXPECT_EQ(fileBytes(iniPath(r)), kDefaultFile);
            d.unit(QStringLiteral("取消按钮")).click();
        });
        // Each case expects exactly its one message and answers it with OK.
        r.h.answer(plain(c.message), Answer::Ok);
        EXPECT_EQ(r.run(QStringLiteral("数据配置"),
                      [](Win&) {
                          // These checks run after the window has been cancelled. The values in
                          // use must still be the defaults.
                          EXPECT_EQ(globals().gPrecision, QStringLiteral("3"));
                          EXPECT_EQ(globals().gDecimalPlaces, QStringLiteral("5"));
                      }),
            0);
        // The file is checked a second time after the run, so closing the window did not write it
        // either.
        EXPECT_EQ(fileBytes(iniPath(r)), kDefaultFile);
    }
}

TEST(DataConfigWindow, AcceptedValuesAreWrittenAndUsedAtOnce)
{
    const struct {
        const char* precision;
        const char* places;
    } cases[] = {
        {"50", "0"}, {"0", "50"}, {"abc", "12abc"}, // no number counts as 0 (12abc as 12) and is stored as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.precision) + " / " + c.places);
        CalcRun r;
        bool closed = false;
        r.h.onWindow(QStringLiteral("DataConfigWindow"), [&](Win& d) {
            retype(d, kPrecisionBox, QString::fromUtf8(c.precision));
            retype(d, kPlacesBox, QString::fromUtf8(c.places));
            d.unit(QStringLiteral("确定按钮")).click();
            // A successful 确定 is expected to close the dialog, so the window object is gone after
            // the click.
            closed = !d;
        });
        r.h.answer(plain("更新数据成功"), Answer::Ok);
        EXPECT_EQ(r.run(QStringLiteral("数据配置"),
                      [&](Win&) {
                          // The values in use take the typed text itself. For example, "abc" stays
                          // "abc" and is not changed to "0".
                          EXPECT_EQ(globals().gPrecision, QString::fromUtf8(c.precision));
                          EXPECT_EQ(globals().gDecimalPlaces, QString::fromUtf8(c.places));
                      }),
            0);
        EXPECT_TRUE(closed);
        // The file is read back as text, with the values in the same order and in the same section
        // as the default file.
        const QString text = yz::readTextFile(iniPath(r));
        EXPECT_EQ(text,
            QStringLiteral("[配置]\n计算精度=%1\n小数保留位数=%2\n")
                .arg(QString::fromUtf8(c.precision), QString::fromUtf8(c.places)));
    }
}

TEST(DataConfigWindow, NewSettingsReachTheNextKeysWithoutARestart)
{
    CalcRun r;
    r.h.onWindow(QStringLiteral("DataConfigWindow"), [](Win& d) {
        retype(d, kPrecisionBox, QStringLiteral("2"));
        retype(d, kPlacesBox, QStringLiteral("10"));
        d.unit(QStringLiteral("确定按钮")).click();
    });
    r.h.answer(plain("更新数据成功"), Answer::Ok);
    EXPECT_EQ(r.run(QStringLiteral("1 0 / 3 = 数据配置 C(归零) 1 0 / 3 ="),
                  [](Win& w) {
                      // Ten decimals show 小数保留位数=10 at work right after the window, with no
                      // restart.
                      EXPECT_EQ(displayOf(w), QStringLiteral("3.3333333333"));
                      play(w, QStringLiteral("C(归零) 1 Sin"));
                      // Two digits show 计算精度=2 applied to Sin.
                      EXPECT_EQ(displayOf(w), QStringLiteral("0.84")); // sin 1 = 0.8414709848...
                  }),
        0);
}

TEST(DataConfigWindow, CancelAndCloseKeepFileAndValues)
{
    // Both ways of leaving the window must leave the file and the values in use as they were.
    for (const char* closer : {"取消按钮", "关闭按钮"}) {
        CalcRun r;
        r.h.onWindow(QStringLiteral("DataConfigWindow"), [&](Win& d) {
            retype(d, kPrecisionBox, QStringLiteral("9"));
            retype(d, kPlacesBox, QStringLiteral("9"));
            auto u = d.unit(QString::fromUtf8(closer));
            // "×" acts as soon as the left button goes down.
            if (QString::fromUtf8(closer) == QStringLiteral("关闭按钮"))
                u.pressLeft();
            else
                u.click();
            // Each closer destroys the window, not just hides it.
            EXPECT_FALSE(d) << closer;
        });
        EXPECT_EQ(r.run(QStringLiteral("数据配置"),
                      [](Win&) {
                          EXPECT_EQ(globals().gPrecision, QStringLiteral("3"));
                          EXPECT_EQ(globals().gDecimalPlaces, QStringLiteral("5"));
                      }),
            0);
        EXPECT_EQ(fileBytes(iniPath(r)), kDefaultFile) << closer;
    }
}

TEST(DataConfigWindow, AVanishedFileIsReportedAndNotMadeAgain)
{
    CalcRun r;
    r.h.onWindow(QStringLiteral("DataConfigWindow"), [&](Win& d) {
        // The file is removed while the dialog is open, after the window has filled its boxes from
        // it.
        ASSERT_TRUE(QFile::remove(iniPath(r)));
        retype(d, kPrecisionBox, QStringLiteral("4"));
        d.unit(QStringLiteral("确定按钮")).click();
        // A missing file leaves the dialog open for the user to cancel.
        EXPECT_TRUE(d);
        d.unit(QStringLiteral("取消按钮")).click();
    });
    r.h.answer(plain("没有找到配置文件，请确认文件存在"), Answer::Ok);
    EXPECT_EQ(r.run(QStringLiteral("数据配置"), [](Win&) { EXPECT_EQ(globals().gPrecision, QStringLiteral("3")); }), 0);
    // The missing file is only reported; the 确定 click does not create it again.
    EXPECT_FALSE(QFile::exists(iniPath(r)));
}

TEST(DataConfigWindow, AFailedWriteSaysSoAndChangesNothing)
{
    // A file too large to read whole cannot be rewritten without losing it.
    QByteArray big("[配置]\n计算精度=3\n小数保留位数=5\n");
    big.append(QByteArray(5 * 1024 * 1024, ';'));
    // The run starts from this oversized file in place of the default one.
    CalcRun r(big);
    r.h.onWindow(QStringLiteral("DataConfigWindow"), [&](Win& d) {
        retype(d, kPrecisionBox, QStringLiteral("4"));
        retype(d, kPlacesBox, QStringLiteral("6"));
        d.unit(QStringLiteral("确定按钮")).click();
        EXPECT_TRUE(d) << "a failed write closed the window";
        d.unit(QStringLiteral("取消按钮")).click();
    });
    r.h.answer(plain("更新数据失败"), Answer::Ok);
    EXPECT_EQ(r.run(QStringLiteral("数据配置"),
                  [](Win&) {
                      // Empty values are expected here, unlike the 3 and 5 of the other runs. The
                      // failed write must not put 4 and 6 into use.
                      EXPECT_EQ(globals().gPrecision, QString());
                      EXPECT_EQ(globals().gDecimalPlaces, QString());
                  }),
        0);
    // The file must match the oversized content byte for byte, padding included.
    EXPECT_EQ(fileBytes(iniPath(r)), big);
}

} // namespace
} // namespace yz::calc::test
