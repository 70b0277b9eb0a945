#pragma once
// Qt's warnings while a program runs under the test driver. Qt's text and widget classes warn
// when a program misuses them (a cursor put where its text has no place, a painter on nothing,
// a layout set twice); under the driver each such warning is a fault of the run, named in the
// failure. Counted: warnings that begin with a Qt class's name, and every warning of Qt's text
// and widget categories. Not counted: the platform plugin's notes on what it cannot do, other
// modules' notes on the machine (no sound server, no OpenGL), and the programs' own messages.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace yz::gui::test {

// Whether a message Qt's classes print counts as a warning of the run.
bool countsAsQtWarning(QtMsgType type, const char* category, const QString& text);

// Keeps the counted warnings from its making to its end; every message still goes where it went
// before.
class QtWarningWatch {
public:
    QtWarningWatch();
    ~QtWarningWatch();
    QtWarningWatch(const QtWarningWatch&) = delete;
    QtWarningWatch& operator=(const QtWarningWatch&) = delete;

    // One line per distinct warning, in the order first seen, saying how often it came.
    QStringList seen() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    struct Seen {
        QString text;
        QString category;
        int count = 0;
    };
    QtWarningWatch* outer_ = nullptr;
    std::vector<Seen> seen_;
};

} // namespace yz::gui::test
