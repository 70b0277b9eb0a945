// The calculator as a new user first meets it: where it opens, moving it by its title strip,
// its help when the text viewer fails, and its captions in the programs' font.
#include "calcdriver.h"

#include "gui/helpviewer.h"
#include "gui/runtime.h"
#include "gui/testdriver/captions.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <set>

namespace yz::calc::test {
namespace {

TEST(CalculatorFirstUse, OpensInTheMiddleOfTheScreen)
{
    CalcRun r;
    r.h.screen().w = 1600;
    r.h.screen().h = 900;
    EXPECT_EQ(r.run(QString(),
                  [](Win& w) {
                      EXPECT_EQ(w->left() + w->width() / 2, 800);
                      EXPECT_EQ(w->top() + w->height() / 2, 450);
                  }),
        0);
}

// A drag that starts at `from` (client coordinates) and lets go `by` further on.
QPoint dragFrom(Win& w, QPoint from, QPoint by)
{
    QWidget* client = w->client();
    QWidget* target = client->childAt(from);
    if (!target)
        target = client;
    const QPoint before(w->left(), w->top());
    const QPoint at = target->mapFrom(client, from);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    // Positions are the target's own: once the window follows, the pointer is `by` from its
    // press point in screen terms.
    QTest::mouseMove(target, at + by);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at + by);
    return QPoint(w->left(), w->top()) - before;
}

TEST(CalculatorFirstUse, TheTitleStripDragsTheWindowAndNothingElseDoes)
{
    CalcRun r;
    EXPECT_EQ(r.run(QString(),
                  [](Win& w) {
                      const QPoint by(40, 30);
                      // The strip's own surface, its title label and its picture drag the window.
                      for (const QPoint from : {QPoint(300, 2), QPoint(100, 10), QPoint(5, 5)})
                          EXPECT_EQ(dragFrom(w, from, by), by) << from.x() << "," << from.y();
                      // Below the strip, and on a button inside it, the window stays.
                      for (const QPoint from : {QPoint(300, 130), QPoint(500, 10)})
                          EXPECT_EQ(dragFrom(w, from, by), QPoint()) << from.x() << "," << from.y();
                      EXPECT_EQ(displayOf(w), QStringLiteral("0"));
                  }),
        0);
}

TEST(CalculatorFirstUse, HelpShowsItsTextInAWindowWhenTheViewerEndsBadly)
{
    CalcRun r;
    r.h.processes().exitCode = 3; // xdg-open with no handler for text
    QString shown;
    EXPECT_EQ(r.run(QStringLiteral("[?]"),
                  [&](Win&) {
                      // The viewer's end comes later; the window thread was not held up for it.
                      EXPECT_EQ(yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)), nullptr);
                      QCoreApplication::processEvents();
                      if (yz::gui::Window* v = yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)))
                          shown = v->unit(QStringLiteral("text")).text();
                  }),
        0);
    EXPECT_EQ(shown, QString(calculatorDescriptionText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (const auto& s : r.h.processes().started)
        QFile::remove(s.args.value(0));
}

TEST(CalculatorFirstUse, HelpShowsNoWindowWhenTheViewerEndsWell)
{
    CalcRun r;
    EXPECT_EQ(r.run(QStringLiteral("[?]"),
                  [&](Win&) {
                      QCoreApplication::processEvents();
                      EXPECT_EQ(yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)), nullptr);
                  }),
        0);
    for (const auto& s : r.h.processes().started)
        QFile::remove(s.args.value(0));
}

// Captions whose own text is longer than the unit the layout gives them ("window.unit").
const std::set<QString> kLongerThanTheirUnit = {};

TEST(CalculatorFirstUse, EveryCaptionFitsItsUnitInTheProgramsFont)
{
    CalcRun r;
    EXPECT_EQ(r.run(QString(),
                  [](Win&) {
                      EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
                      QStringList misfits;
                      for (const auto& m : yz::gui::test::captionMisfits())
                          if (!kLongerThanTheirUnit.count(m.window + QLatin1Char('.') + m.unit))
                              misfits << m.describe();
                      EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
                  }),
        0);
}

} // namespace
} // namespace yz::calc::test
