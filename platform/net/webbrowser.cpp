// The real browser unit on Qt WebEngine. Pages it shows may come from the network (the weather
// page carries the site's own markup and scripts), so they run in a profile that keeps nothing,
// cannot open windows, plugins or the clipboard, and reach local files only inside the folders
// the unit's owner names.
#include "net/browser.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>
#include <unistd.h>

namespace yz::net {

namespace {

bool reachableScheme(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == QStringLiteral("http") || s == QStringLiteral("https") || s == QStringLiteral("qrc")
        || s == QStringLiteral("data") || s == QStringLiteral("about");
}

using LocalCheck = std::function<bool(const QString&)>;

class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    LocalFileGuard(LocalCheck allowed, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), allowed_(std::move(allowed))
    { }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl u = info.requestUrl();
        if (u.isLocalFile() ? !allowed_(u.toLocalFile()) : !reachableScheme(u))
            info.block(true);
    }

private:
    LocalCheck allowed_;
};

class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(QWebEngineProfile* profile, LocalCheck allowed, QObject* parent)
        : QWebEnginePage(profile, parent), allowed_(std::move(allowed))
    {
        setUrlRequestInterceptor(new LocalFileGuard(allowed_, this));
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return url.isLocalFile() ? allowed_(url.toLocalFile()) : reachableScheme(url);
    }

private:
    LocalCheck allowed_;
};

// One profile for every unit of the program: off the record (no name), so nothing a page sets
// outlives the run.
QWebEngineProfile* sharedProfile()
{
    static QWebEngineProfile* profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        QWebEngineSettings* s = profile->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        // Pages written from the weather site's bytes declare no character set.
        s->setDefaultTextEncoding(QStringLiteral("GBK"));
    }
    return profile;
}

class WebBrowserUnit : public BrowserUnit {
public:
    WebBrowserUnit(gui::Window& w, const gui::UnitSpec& s) : BrowserUnit(w, s), view_(new QWebEngineView)
    {
        auto* page = new GuardedPage(
            sharedProfile(), [this](const QString& p) { return isAllowedLocalFile(p); }, view_);
        view_->setPage(page);
        QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] { raiseNavigationBegins(); });
        QObject::connect(view_, &QWebEngineView::loadProgress, view_, [this](int p) { raiseProgress(p); });
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) { raiseComplete(); });
        setWidget(view_);
    }

    void navigate(const QString& address) override
    {
        setAddress(address);
        const QUrl url = address.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(address) : QUrl(address);
        view_->setUrl(url);
    }

    void print() override
    {
        QPrinter printer;
        QPrintDialog dialog(&printer, view_);
        if (dialog.exec() != QDialog::Accepted)
            return;
        QEventLoop loop;
        QObject::connect(view_, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        view_->print(&printer);
        loop.exec();
    }

    bool textEmpty() override
    {
        auto state = std::make_shared<std::pair<bool, bool>>(false, true); // answered, empty
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        view_->page()->toPlainText([state, guard = QPointer<QEventLoop>(&loop)](const QString& text) {
            *state = {true, text.trimmed().isEmpty()};
            if (guard)
                guard->quit();
        });
        if (!state->first)
            loop.exec();
        return state->second;
    }

    void setOption(int value) override
    {
        BrowserUnit::setOption(value);
        view_->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, value != 0);
    }

private:
    QWebEngineView* view_;
};

} // namespace

std::unique_ptr<gui::Unit> makeWebBrowserUnit(gui::Window& w, const gui::UnitSpec& s)
{
    return std::make_unique<WebBrowserUnit>(w, s);
}

void prepareWebEngine()
{
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's sandbox refuses to start for root (containers, CI).
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool headless = qgetenv("QT_QPA_PLATFORM") == "offscreen"
        || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (headless && !flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
}

} // namespace yz::net
