#include "gui/testdriver/qtwarnings.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace yz::gui::test {

namespace {

// Warnings that name a Qt class but are no fault of the program: the session the tests run in
// has no runtime folder. Keep this short; anything else is mended at its cause.
const char* const kNotes[] = {
    "QStandardPaths: XDG_RUNTIME_DIR not set",
};

// One watch at a time takes the messages (the innermost); every message still goes on to the
// handler that was there before. Other threads (the font database's, the media engine's) print
// too, so the watch and the handler are changed and used under one lock.
QMutex g_mutex;
QtWarningWatch* g_watch = nullptr;
QtMessageHandler g_previous = nullptr;

// Qt's classes begin their warnings with their name ("QTextCursor::setPosition: ...", "QLayout:
// ..."); other modules' notes about the machine (no sound server, no OpenGL) and the platform
// plugin's about what it cannot do ("This plugin does not support ...") name none.
bool namesAQtClass(const QString& text)
{
    if (text.size() < 3 || text.at(0) != QLatin1Char('Q') || !text.at(1).isUpper())
        return false;
    qsizetype i = 2;
    while (i < text.size() && text.at(i).isLetterOrNumber())
        ++i;
    return i < text.size() && text.at(i) == QLatin1Char(':');
}

} // namespace

bool countsAsQtWarning(QtMsgType type, const char* category, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    const QLatin1String c(category ? category : "default");
    const bool textOrWidgets = c.startsWith(QLatin1String("qt.text")) || c.startsWith(QLatin1String("qt.widgets"));
    const bool general = c == QLatin1String("default") || c.startsWith(QLatin1String("qt.gui"));
    if (!textOrWidgets && !(general && namesAQtClass(text)))
        return false;
    for (const char* note : kNotes)
        if (text.startsWith(QLatin1String(note)))
            return false;
    return true;
}

QtWarningWatch::QtWarningWatch()
{
    QMutexLocker lock(&g_mutex);
    outer_ = g_watch;
    g_watch = this;
    const QtMessageHandler previous = qInstallMessageHandler(&QtWarningWatch::handle);
    if (!outer_)
        g_previous = previous;
}

QtWarningWatch::~QtWarningWatch()
{
    QMutexLocker lock(&g_mutex);
    g_watch = outer_;
    if (!outer_)
        qInstallMessageHandler(g_previous);
}

void QtWarningWatch::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler forward = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        forward = g_previous;
        if (QtWarningWatch* w = g_watch; w && countsAsQtWarning(type, context.category, text)) {
            auto it = std::find_if(w->seen_.begin(), w->seen_.end(), [&](const Seen& s) { return s.text == text; });
            if (it == w->seen_.end())
                w->seen_.push_back({text, QString::fromLatin1(context.category ? context.category : "default"), 1});
            else
                ++it->count;
        }
    }
    if (forward)
        forward(type, context, text);
}

QStringList QtWarningWatch::seen() const
{
    QMutexLocker lock(&g_mutex);
    QStringList lines;
    for (const Seen& s : seen_)
        lines << QStringLiteral("Qt warning during the run: \"%1\" (category %2%3). Mend its cause; see "
                                "gui/testdriver/qtwarnings.cpp for what is let through")
                     .arg(s.text, s.category, s.count > 1 ? QStringLiteral(", %1 times").arg(s.count) : QString());
    return lines;
}

} // namespace yz::gui::test
