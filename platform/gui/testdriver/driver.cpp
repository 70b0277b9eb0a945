#include "gui/testdriver/driver.h"

#include "gui/detail.h"
#include "gui/testdriver/qtwarnings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace yz::gui::test {

void ensureApplication()
{
    if (qApp)
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "yz-test";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv); // lives for the whole test program
}

// ------------------------------------------------------------------ expectations
MessageExpect msg(const QString& text)
{
    MessageExpect e;
    e.text = text;
    return e;
}

MessageExpect msg(const QString& text, Buttons b, Icon i)
{
    MessageExpect e;
    e.text = text;
    e.buttons = b;
    e.icon = i;
    return e;
}

MessageExpect anyMessage()
{
    return {};
}

QString MessageExpect::describe() const
{
    QString s = QStringLiteral("message box");
    if (text)
        s += QStringLiteral(" \"%1\"").arg(*text);
    if (buttons)
        s += QStringLiteral(" %1").arg(QLatin1String(buttonsName(*buttons)));
    if (icon)
        s += QStringLiteral(" icon %1").arg(QLatin1String(iconName(*icon)));
    if (checkTitle)
        s += title ? QStringLiteral(" title \"%1\"").arg(*title) : QStringLiteral(" no title");
    return s;
}

static QString kindName(DialogKind k)
{
    switch (k) {
    case DialogKind::Open: return QStringLiteral("open");
    case DialogKind::Save: return QStringLiteral("save");
    case DialogKind::MultiOpen: return QStringLiteral("multiOpen");
    case DialogKind::Folder: return QStringLiteral("folder");
    }
    return {};
}

QString FileExpect::describe() const
{
    QString s = QStringLiteral("file dialog");
    if (kind)
        s += QStringLiteral(" kind=%1").arg(kindName(*kind));
    if (title)
        s += QStringLiteral(" title=\"%1\"").arg(*title);
    if (filter)
        s += QStringLiteral(" filter=\"%1\"").arg(*filter);
    if (folder)
        s += QStringLiteral(" folder=\"%1\"").arg(*folder);
    if (fileName)
        s += QStringLiteral(" fileName=\"%1\"").arg(*fileName);
    if (suffix)
        s += QStringLiteral(" suffix=\"%1\"").arg(*suffix);
    return s;
}

static QString describeRequest(const MessageRequest& r)
{
    return QStringLiteral("message box \"%1\" %2 icon %3 %4")
        .arg(r.text, QLatin1String(buttonsName(r.buttons)), QLatin1String(iconName(r.icon)),
            r.title ? QStringLiteral("title \"%1\"").arg(*r.title) : QStringLiteral("no title"));
}

static QString describeRequest(const FileDialogRequest& r)
{
    return QStringLiteral("file dialog kind=%1 title=\"%2\" filter=\"%3\" folder=\"%4\" fileName=\"%5\" suffix=\"%6\"")
        .arg(kindName(r.kind), r.title, r.filter, r.folder, r.fileName, r.suffix);
}

// ------------------------------------------------------------------ fake dialogs routed to the harness
namespace {
class ScriptedMessageBox : public MessageBoxService {
public:
    explicit ScriptedMessageBox(Harness& h) : h_(h) { }
    Answer ask(const MessageRequest& r) override { return h_.onMessage(r); }

private:
    Harness& h_;
};

class ScriptedFileDialog : public FileDialogService {
public:
    explicit ScriptedFileDialog(Harness& h) : h_(h) { }
    std::optional<QStringList> show(const FileDialogRequest& r) override
    {
        auto c = h_.onFileDialog(r);
        return c ? std::optional<QStringList>(c->paths) : std::nullopt;
    }
    std::optional<FileDialogChoice> choose(const FileDialogRequest& r) override { return h_.onFileDialog(r); }

private:
    Harness& h_;
};
} // namespace

// ------------------------------------------------------------------ harness
Harness::Harness(const QString& runFolder)
    : clock_(std::make_shared<FakeClock>()),
      tray_(std::make_shared<FakeTray>()),
      balloon_(std::make_shared<FakeBalloon>()),
      popup_(std::make_shared<FakePopup>()),
      process_(std::make_shared<FakeProcess>()),
      screen_(std::make_shared<FakeScreen>())
{
    ensureApplication();
    runFolder_ = runFolder.isEmpty() ? temp_.path() : runFolder;
}

Harness::~Harness() = default;

Harness& Harness::answer(const MessageExpect& e, Answer a)
{
    steps_.push_back(MessageStep{e, a});
    return *this;
}

Harness& Harness::fileDialog(const FileExpect& e, const QString& path)
{
    return fileDialog(e, QStringList{path});
}

Harness& Harness::fileDialog(const FileExpect& e, const QString& path, int chosenFilter)
{
    steps_.push_back(FileStep{e, QStringList{path}, chosenFilter});
    return *this;
}

Harness& Harness::fileDialog(const FileExpect& e, const QStringList& paths)
{
    steps_.push_back(FileStep{e, paths});
    return *this;
}

Harness& Harness::fileDialogCancel(const FileExpect& e)
{
    steps_.push_back(FileStep{e, std::nullopt});
    return *this;
}

Harness& Harness::onWindow(const QString& windowName, std::function<void(Win&)> act)
{
    steps_.push_back(WindowStep{windowName, std::move(act)});
    return *this;
}

Harness& Harness::afterStart(std::function<void(Harness&)> act)
{
    afterStart_ = std::move(act);
    return *this;
}

void Harness::fail(const QString& what)
{
    failures_ << what;
    if (report_)
        ADD_FAILURE() << what.toStdString();
}

QString Harness::describe(const Step& s)
{
    if (auto* m = std::get_if<MessageStep>(&s))
        return m->expect.describe() + QStringLiteral(" -> ") + QLatin1String(answerName(m->answer));
    if (auto* f = std::get_if<FileStep>(&s))
        return f->expect.describe()
            + (f->answer ? QStringLiteral(" -> ") + f->answer->join(QLatin1Char(';')) : QStringLiteral(" -> cancel"));
    return QStringLiteral("window %1").arg(std::get<WindowStep>(s).name);
}

int Harness::run(const QString& startWindow)
{
    RunOptions o = opts_;
    o.runFolder = runFolder_;
    if (realDialogs_) {
        auto realBox = makeRealMessageBox();
        struct Level2Box : MessageBoxService {
            Harness* h;
            std::shared_ptr<MessageBoxService> real;
            Answer ask(const MessageRequest& r) override
            {
                h->messages_.push_back(r);
                QTimer::singleShot(0, qApp, [hh = h] { hh->answerRealBox(0); });
                return real->ask(r);
            }
        };
        auto box = std::make_shared<Level2Box>();
        box->h = this;
        box->real = realBox;
        o.services.messageBox = box;
        struct Level2File : FileDialogService {
            Harness* h;
            std::shared_ptr<FileDialogService> real;
            std::optional<QStringList> show(const FileDialogRequest& r) override
            {
                auto c = choose(r);
                return c ? std::optional<QStringList>(c->paths) : std::nullopt;
            }
            std::optional<FileDialogChoice> choose(const FileDialogRequest& r) override
            {
                h->fileDialogs_.push_back(r);
                QTimer::singleShot(0, qApp, [hh = h] { hh->answerRealFileDialog(0); });
                return real->choose(r);
            }
        };
        auto file = std::make_shared<Level2File>();
        file->h = this;
        file->real = makeRealFileDialog();
        o.services.fileDialog = file;
    } else {
        o.services.messageBox = std::make_shared<ScriptedMessageBox>(*this);
        o.services.fileDialog = std::make_shared<ScriptedFileDialog>(*this);
    }
    o.services.tray = tray_;
    o.services.balloon = balloon_;
    o.services.popup = popup_;
    o.services.process = process_;
    o.services.clock = clock_;
    o.services.screen = screen_;
    o.afterModalShown = [this](Window& w) { onModalShown(w); };
    o.afterStart = [this] {
        if (afterStart_) {
            detail::HandlerScope busy; // the script may hold windows: none is freed under it
            afterStart_(*this);
        }
        if (Runtime::active() && !Runtime::current().exiting()) {
            notes_ << QStringLiteral("program still running after the script: ended by the driver");
            Runtime::current().exitProgram(0);
        }
    };
    QtWarningWatch warnings;
    int rc = 0;
    {
        Runtime rt(std::move(o));
        rc = rt.run(startWindow);
        for (const QString& f : rt.faults())
            fail(QStringLiteral("run time fault: %1").arg(f));
    }
    for (const QString& w : warnings.seen())
        fail(w);
    while (!steps_.empty()) {
        fail(QStringLiteral("leftover step: %1").arg(describe(steps_.front())));
        steps_.pop_front();
    }
    return rc;
}

bool Harness::checkMessage(const MessageExpect& e, const MessageRequest& r)
{
    bool ok = true;
    if (e.text && *e.text != r.text)
        ok = false;
    if (e.buttons && *e.buttons != r.buttons)
        ok = false;
    if (e.icon && *e.icon != r.icon)
        ok = false;
    if (e.checkTitle && e.title != r.title)
        ok = false;
    if (!ok)
        fail(QStringLiteral("expected %1, got %2").arg(e.describe(), describeRequest(r)));
    return ok;
}

Answer Harness::onMessage(const MessageRequest& r)
{
    messages_.push_back(r);
    if (steps_.empty() || !std::holds_alternative<MessageStep>(steps_.front())) {
        fail(QStringLiteral("unexpected %1%2")
                 .arg(describeRequest(r),
                     steps_.empty() ? QString() : QStringLiteral(" (next step: %1)").arg(describe(steps_.front()))));
        return dismissAnswer(r.buttons);
    }
    MessageStep s = std::get<MessageStep>(steps_.front());
    steps_.pop_front();
    checkMessage(s.expect, r);
    return s.answer;
}

std::optional<FileDialogChoice> Harness::onFileDialog(const FileDialogRequest& r)
{
    fileDialogs_.push_back(r);
    if (steps_.empty() || !std::holds_alternative<FileStep>(steps_.front())) {
        fail(QStringLiteral("unexpected %1%2")
                 .arg(describeRequest(r),
                     steps_.empty() ? QString() : QStringLiteral(" (next step: %1)").arg(describe(steps_.front()))));
        return std::nullopt;
    }
    FileStep s = std::get<FileStep>(steps_.front());
    steps_.pop_front();
    const FileExpect& e = s.expect;
    if ((e.kind && *e.kind != r.kind) || (e.title && *e.title != r.title) || (e.filter && *e.filter != r.filter)
        || (e.folder && *e.folder != r.folder) || (e.fileName && *e.fileName != r.fileName)
        || (e.suffix && *e.suffix != r.suffix))
        fail(QStringLiteral("expected %1, got %2").arg(e.describe(), describeRequest(r)));
    if (!s.answer)
        return std::nullopt;
    return FileDialogChoice{*s.answer, s.filter.value_or(r.filterIndex)};
}

void Harness::onModalShown(Window& w)
{
    QCoreApplication::processEvents();
    if (!w.alive())
        return;
    if (steps_.empty() || !std::holds_alternative<WindowStep>(steps_.front())
        || std::get<WindowStep>(steps_.front()).name != w.name()) {
        fail(QStringLiteral("modal window %1 opened with no scripted step%2; closed by the driver")
                 .arg(w.name(),
                     steps_.empty() ? QString() : QStringLiteral(" (next step: %1)").arg(describe(steps_.front()))));
        Runtime::current().destroyWindow(w);
        return;
    }
    WindowStep s = std::get<WindowStep>(steps_.front());
    steps_.pop_front();
    Win handle(*this, &w);
    if (s.act)
        s.act(handle);
    QCoreApplication::processEvents();
    if (w.alive() && !Runtime::current().exiting()) {
        fail(QStringLiteral("modal window %1 still open after its scripted step; closed by the driver").arg(w.name()));
        Runtime::current().destroyWindow(w);
    }
}

void Harness::answerRealBox(int attempt)
{
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("yzMessageBox") && w->isVisible())
            box = qobject_cast<QMessageBox*>(w);
    if (!box) {
        if (attempt < 50)
            QTimer::singleShot(10, qApp, [this, attempt] { answerRealBox(attempt + 1); });
        else
            fail(QStringLiteral("real message box never appeared"));
        return;
    }
    MessageRequest seen;
    seen.text = box->text();
    seen.buttons = Buttons(box->property("yzButtons").toInt());
    seen.icon = Icon(box->property("yzIcon").toInt());
    if (box->property("yzHasTitle").toBool())
        seen.title = box->windowTitle();
    seen.shownTitle = box->windowTitle();
    Answer a = dismissAnswer(seen.buttons);
    if (steps_.empty() || !std::holds_alternative<MessageStep>(steps_.front())) {
        fail(QStringLiteral("unexpected %1").arg(describeRequest(seen)));
    } else {
        MessageStep s = std::get<MessageStep>(steps_.front());
        steps_.pop_front();
        checkMessage(s.expect, seen);
        a = s.answer;
    }
    QMessageBox::StandardButton sb = QMessageBox::Ok;
    switch (a) {
    case Answer::Ok: sb = QMessageBox::Ok; break;
    case Answer::Cancel: sb = QMessageBox::Cancel; break;
    case Answer::Abort: sb = QMessageBox::Abort; break;
    case Answer::Retry: sb = QMessageBox::Retry; break;
    case Answer::Ignore: sb = QMessageBox::Ignore; break;
    case Answer::Yes: sb = QMessageBox::Yes; break;
    case Answer::No: sb = QMessageBox::No; break;
    }
    if (QAbstractButton* b = box->button(sb)) {
        QTest::mouseClick(b, Qt::LeftButton);
    } else {
        fail(QStringLiteral("the message box has no button for answer %1").arg(QLatin1String(answerName(a))));
        box->reject();
    }
}

void Harness::answerRealFileDialog(int attempt)
{
    QFileDialog* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("yzFileDialog") && w->isVisible())
            dlg = qobject_cast<QFileDialog*>(w);
    if (!dlg) {
        if (attempt < 50)
            QTimer::singleShot(10, qApp, [this, attempt] { answerRealFileDialog(attempt + 1); });
        else
            fail(QStringLiteral("real file dialog never appeared"));
        return;
    }
    if (steps_.empty() || !std::holds_alternative<FileStep>(steps_.front())) {
        fail(QStringLiteral("unexpected real file dialog"));
        dlg->reject();
        return;
    }
    FileStep s = std::get<FileStep>(steps_.front());
    steps_.pop_front();
    if (!s.answer || s.answer->isEmpty()) {
        dlg->reject();
        return;
    }
    // Type the name into the dialog's own name box and accept, as a user would.
    if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setText(s.answer->first());
        QTest::keyClick(name, Qt::Key_Return);
    } else {
        dlg->selectFile(s.answer->first());
        QMetaObject::invokeMethod(dlg, "accept");
    }
}

Win Harness::win(const QString& name)
{
    Window* w = Runtime::active() ? Runtime::current().window(name) : nullptr;
    if (!w)
        fail(QStringLiteral("window %1 is not open").arg(name));
    return Win(*this, w);
}

bool Harness::tray(int code, const QString& windowName)
{
    Window* target = nullptr;
    if (!windowName.isEmpty()) {
        target = Runtime::current().window(windowName);
    } else {
        for (auto& [w, e] : tray_->icons)
            if (w->alive())
                target = w;
    }
    if (!target || !tray_->shown(*target)) {
        fail(QStringLiteral("no tray icon to act on"));
        return false;
    }
    Runtime::current().fireTray(*target, code);
    return true;
}

bool Harness::choosePopup(const QString& itemPath)
{
    if (popup_->popped.empty()) {
        fail(QStringLiteral("no menu popped up; cannot choose %1").arg(itemPath));
        return false;
    }
    const auto p = popup_->popped.back();
    Window* w = Runtime::current().window(p.window);
    if (!w) {
        fail(QStringLiteral("the popped menu's window is gone"));
        return false;
    }
    MenuItem* root = w->menu(p.path);
    MenuItem* item = root ? w->menu(p.path + QLatin1Char('/') + itemPath) : nullptr;
    if (!item || item->isMenu() || !item->reachableFrom(root)) {
        fail(QStringLiteral("popup item %1/%2 cannot be chosen").arg(p.path, itemPath));
        return false;
    }
    item->choose();
    return true;
}

// ------------------------------------------------------------------ windows
UnitDriver Win::unit(const QString& name)
{
    Unit* u = w_ ? w_->findUnit(name) : nullptr;
    if (!u)
        h_.fail(QStringLiteral("window %1 has no unit %2").arg(w_ ? w_->name() : QStringLiteral("(none)"), name));
    return UnitDriver(h_, w_, u, name);
}

bool Win::menu(const QString& path)
{
    if (!w_ || !w_->alive()) {
        h_.fail(QStringLiteral("menu %1: window is gone").arg(path));
        return false;
    }
    MenuItem* m = w_->menu(path);
    if (!m || m->isMenu() || !m->reachable() || !w_->enabled() || !w_->visible() || w_->blocked()) {
        h_.fail(QStringLiteral("menu item %1 of %2 cannot be chosen").arg(path, w_->name()));
        return false;
    }
    m->choose();
    return true;
}

static QWidget* keyTarget(Window& w)
{
    QWidget* f = w.widget()->focusWidget();
    return f ? f : w.widget();
}

bool Win::shortcut(const QKeySequence& seq)
{
    if (!w_ || !w_->alive())
        return false;
    w_->widget()->activateWindow();
    QApplication::setActiveWindow(w_->widget());
    QTest::keySequence(keyTarget(*w_), seq);
    return true;
}

bool Win::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    if (!w_ || !w_->alive())
        return false;
    QTest::keyClick(keyTarget(*w_), k, mods);
    return true;
}

bool Win::holdKey(Qt::Key k, int repeats)
{
    if (!w_ || !w_->alive())
        return false;
    QPointer<QWidget> target = keyTarget(*w_);
    const QString text = k == Qt::Key_Return || k == Qt::Key_Enter ? QStringLiteral("\r") : QString();
    auto send = [&](QEvent::Type type, bool autoRepeat) {
        if (!target)
            return;
        QKeyEvent e(type, k, Qt::NoModifier, text, autoRepeat);
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < repeats; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    return true;
}

bool Win::pressLeft(QPoint at)
{
    if (!w_ || !w_->alive())
        return false;
    if (w_->blocked()) {
        h_.fail(QStringLiteral("window %1 is behind a modal window").arg(w_->name()));
        return false;
    }
    QWidget* client = w_->client();
    QWidget* target = client->childAt(at);
    if (!target)
        target = client;
    const QPoint local = target->mapFrom(client, at);
    QPointer<QWidget> guard(target);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    if (guard)
        QTest::mouseRelease(guard, Qt::LeftButton, Qt::NoModifier, local);
    return true;
}

bool Win::clickToolbar(const QString& unitName, int index)
{
    return unit(unitName).clickEntry(index);
}

void Win::close()
{
    if (!w_ || !w_->alive())
        return;
    // Qt drops the close request of a window that a modal window keeps input from.
    if (w_->blocked()) {
        h_.fail(QStringLiteral("cannot close window %1: a modal window is in front").arg(w_->name()));
        return;
    }
    w_->widget()->close();
}

void Win::minimize()
{
    if (w_ && w_->alive())
        w_->widget()->setWindowState(w_->widget()->windowState() | Qt::WindowMinimized);
}

void Win::maximize()
{
    if (w_ && w_->alive())
        w_->widget()->setWindowState((w_->widget()->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void Win::restore()
{
    if (w_ && w_->alive())
        w_->widget()->setWindowState(Qt::WindowNoState);
}

void Win::resizeOuter(int w, int h)
{
    if (w_ && w_->alive())
        w_->move(std::nullopt, std::nullopt, w, h);
}

// ------------------------------------------------------------------ units
bool UnitDriver::reachable(const char* what)
{
    QWidget* wid = u_ ? u_->widget() : nullptr;
    if (!w_ || !w_->alive() || !u_ || !wid || !wid->isVisible() || !wid->isEnabled()) {
        h_.fail(QStringLiteral("cannot %1 unit %2: not reachable by the user").arg(QLatin1String(what), name_));
        return false;
    }
    if (w_->blocked()) {
        h_.fail(QStringLiteral("cannot %1 unit %2: a modal window is in front").arg(QLatin1String(what), name_));
        return false;
    }
    return true;
}

bool UnitDriver::click()
{
    if (!reachable("click"))
        return false;
    QWidget* wid = u_->widget();
    QPoint at = wid->rect().center();
    // Check boxes and radios answer only on their mark and text: aim at the mark.
    if (qobject_cast<QAbstractButton*>(wid) && !qobject_cast<QPushButton*>(wid))
        at = QPoint(std::min(8, wid->width() / 2), wid->height() / 2);
    QTest::mouseClick(wid, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

bool UnitDriver::pressLeft()
{
    if (!reachable("press"))
        return false;
    QTest::mousePress(u_->widget(), Qt::LeftButton);
    QTest::mouseRelease(u_->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(-1000, -1000));
    return true;
}

bool UnitDriver::focus()
{
    if (!reachable("focus"))
        return false;
    u_->widget()->setFocus(Qt::MouseFocusReason);
    return true;
}

bool UnitDriver::type(const QString& text)
{
    if (!reachable("type into"))
        return false;
    QWidget* target = u_->widget();
    target->setFocus(Qt::MouseFocusReason);
    for (QChar c : text) {
        if (c.unicode() < 0x80 && c.unicode() >= 0x20) {
            QTest::keyClick(target, c.toLatin1());
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            QTest::keyClick(target, Qt::Key_Return);
        } else if (c == QLatin1Char('\b')) {
            QTest::keyClick(target, Qt::Key_Backspace);
        } else if (c == QLatin1Char('\t')) {
            QTest::keyClick(target, Qt::Key_Tab);
        } else if (c.unicode() == 0x1b) {
            QTest::keyClick(target, Qt::Key_Escape);
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }
    return true;
}

bool UnitDriver::commitText(const QString& text)
{
    if (!reachable("commit input-method text into"))
        return false;
    QWidget* target = u_->widget();
    target->setFocus(Qt::MouseFocusReason);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
    return true;
}

bool UnitDriver::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    if (!reachable("press a key in"))
        return false;
    QTest::keyClick(u_->widget(), k, mods);
    return true;
}

bool UnitDriver::select(int index)
{
    if (!reachable("select in"))
        return false;
    if (auto* l = qobject_cast<QListWidget*>(u_->widget())) {
        QListWidgetItem* it = l->item(index);
        if (!it) {
            h_.fail(QStringLiteral("list %1 has no item %2").arg(name_).arg(index));
            return false;
        }
        l->scrollToItem(it);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(it).center());
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(u_->widget())) {
        if (index < 0 || index >= c->count()) {
            h_.fail(QStringLiteral("combo %1 has no item %2").arg(name_).arg(index));
            return false;
        }
        // Through the drop-down list, as the user chooses: the box sets the item, then reports it.
        c->showPopup();
        QAbstractItemView* view = c->view();
        view->setCurrentIndex(c->model()->index(index, c->modelColumn(), c->rootModelIndex()));
        QTest::keyClick(view, Qt::Key_Return);
        if (c->view()->isVisible())
            c->hidePopup();
        return true;
    }
    h_.fail(QStringLiteral("unit %1 has no items to select").arg(name_));
    return false;
}

bool UnitDriver::doubleClick(int index)
{
    if (!reachable("double-click"))
        return false;
    auto* l = qobject_cast<QListWidget*>(u_->widget());
    QListWidgetItem* it = l ? l->item(index) : nullptr;
    if (!it) {
        h_.fail(QStringLiteral("list %1 has no item %2").arg(name_).arg(index));
        return false;
    }
    l->scrollToItem(it);
    const QPoint at = l->visualItemRect(it).center();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

bool UnitDriver::slide(int value)
{
    if (!reachable("slide"))
        return false;
    auto* s = qobject_cast<QSlider*>(u_->widget());
    if (!s)
        return false;
    s->setSliderPosition(value);
    return true;
}

bool UnitDriver::clickEntry(int index)
{
    auto* tb = dynamic_cast<ToolbarUnit*>(u_);
    if (!tb || !reachable("click an entry of")) {
        if (!tb)
            h_.fail(QStringLiteral("unit %1 is no toolbar").arg(name_));
        return false;
    }
    if (!tb->clickEntry(index)) {
        h_.fail(QStringLiteral("toolbar %1 entry %2 cannot be clicked").arg(name_).arg(index));
        return false;
    }
    return true;
}

} // namespace yz::gui::test
