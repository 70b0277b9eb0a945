#include "documents.h"

#include "commands.h"
#include "editorlink.h"
#include "globals.h"
#include "mainwindow.h"
#include "officehost.h"
#include "recyclebin.h"

#include "gui/runtime.h"
#include "gui/window.h"
#include "office/document.h"
#include "store/privatestore.h"

#include <QPointer>
#include <cmath>
#include <utility>

namespace yz::notebook {

int gOleSaveFlag = 0;
QString gSaveTime;
int gTotalCount = 0;
int gDeletedCount = 0;
int gAvailableCount = 0;
QByteArray gCurrentDocumentId;

namespace {

const QString kQuestionTitle = QStringLiteral("文件已更改，是否保存");
const QString kBoxA = QStringLiteral("文件已更改，请先保存！");
const QString kBoxB = QStringLiteral("是否保存文件");

void resetDocumentValues() {
    gOleSaveFlag = 0;
    gSaveTime.clear();
    gTotalCount = 0;
    gDeletedCount = 0;
    gAvailableCount = 0;
    gCurrentDocumentId.clear();
}

gui::Window* mainWindow() {
    return gui::Runtime::active() ? gui::window(QString::fromUtf8(kMainWindow)) : nullptr;
}

gui::Answer ask(const QString& text) {
    return gui::messageBox(text, gui::Buttons::YesNoCancel, gui::Icon::None, kQuestionTitle);
}

void loadSaveWindow() { launchWindow(QString::fromUtf8(kSaveWindow), true); }
void loadOpenWindow() { launchWindow(QString::fromUtf8(kOpenWindow), true); }

// The last-saved copy is only ever compared byte for byte, and parsing a large image into it
// costs seconds on every save. So a refresh keeps the image here, against the unit it belongs to,
// and the unit takes it only when someone asks for the copy itself.
struct PendingCopy {
    QPointer<office::OfficeUnit> unit;
    QByteArray image;
};

PendingCopy& pendingCopy() {
    static PendingCopy p;
    return p;
}

office::OfficeUnit* copyUnit() { return officeUnitIn(mainWindow(), QStringLiteral("办公组件2")); }

bool isPendingFor(office::OfficeUnit* u) { return u && pendingCopy().unit == u; }

// What the copy's unit would read back: a loaded image reads back byte for byte.
QByteArray lastSavedImage() {
    office::OfficeUnit* u = copyUnit();
    return isPendingFor(u) ? pendingCopy().image : office::officeGetDocumentBytes(u);
}

void closeLastSavedCopy() {
    office::OfficeUnit* u = copyUnit();
    pendingCopy() = {};
    office::officeCloseDocument(u);
}

void closeBothDocuments(bool copyFirst) {
    if (copyFirst) {
        closeLastSavedCopy();
        office::officeCloseDocument(mainEditor());
    } else {
        office::officeCloseDocument(mainEditor());
        closeLastSavedCopy();
    }
}

// The part of 新建 and 关闭 after the answers: a save that left the document changed (cancelled,
// refused, failed) stops the command, so nothing typed is thrown away unasked.
void newOrClose() {
    if (!documentChanged()) {
        startBlankDocument();
        return;
    }
    if (ask(kBoxA) == gui::Answer::Yes) {
        loadSaveWindow();
        if (gui::exiting() || documentChanged()) return;
        startBlankDocument();
        return;
    }
    if (ask(kBoxB) == gui::Answer::No) startBlankDocument();
}

}  // namespace

void setCurrentDocument(const QString& name, const QByteArray& recordId) {
    gCurrentDocumentName = name;
    gCurrentDocumentId = name.isEmpty() ? QByteArray() : recordId;
}

office::OfficeUnit* mainEditor() { return officeUnitIn(mainWindow(), QStringLiteral("办公组件1")); }
office::OfficeUnit* lastSavedCopy() {
    office::OfficeUnit* u = copyUnit();
    if (isPendingFor(u)) {
        const QByteArray image = std::exchange(pendingCopy(), {}).image;
        office::officeLoadDocumentBytes(u, image);
    }
    return u;
}

bool documentChanged() {
    const QByteArray a = office::officeGetDocumentBytes(mainEditor());
    const QByteArray b = lastSavedImage();
    return a != b;
}

void refreshLastSavedCopy() {
    office::OfficeUnit* copy = copyUnit();
    closeLastSavedCopy();
    if (copy) pendingCopy() = {copy, office::officeGetDocumentBytes(mainEditor())};
}

void startBlankDocument() {
    office::officeNewDocument(mainEditor());
    refreshLastSavedCopy();
    setCurrentDocument(QString(), {});
}

// ---- shared helpers

QString DocumentListLine::text() const { return fn + QStringLiteral("       ") + time; }

QString nameFromListLine(const QString& line) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.left(blank);
}

namespace {
// One walk over the store: the live documents' lines (when asked for) and the counters.
void walkStore(QStringList* lines) {
    PrivateStore* s = store();
    if (!s || !s->isOpen()) return;
    s->storeFirst();
    const int n = s->storeRecordCount();
    int deleted = 0;
    for (int i = 0; i < n; ++i) {
        if (s->storeIsDeleted()) {
            ++deleted;
        } else if (lines) {
            const QString fn = s->storeReadText(Field::fn);
            if (!fn.isEmpty()) *lines << DocumentListLine{fn, s->storeReadText(Field::time)}.text();
        }
        s->storeSkip();
    }
    gTotalCount = n - 1;
    gDeletedCount = deleted;
    gAvailableCount = gTotalCount - gDeletedCount;
}
}  // namespace

void recountDocuments() { walkStore(nullptr); }

void fillLiveDocumentList(gui::Unit& list, gui::Window* counters) {
    const int total = gTotalCount, deleted = gDeletedCount, available = gAvailableCount;
    QStringList lines;
    walkStore(&lines);
    for (const QString& line : lines) list.addItem(line);
    if (!counters) {
        // Without counters the values stay what the windows last showed.
        gTotalCount = total;
        gDeletedCount = deleted;
        gAvailableCount = available;
        return;
    }
    showDocumentCounters(*counters);
}

void showDocumentCounters(gui::Window& w) {
    if (gui::Unit* u = w.findUnit(QStringLiteral("标签5"))) u->setCaption(QString::number(gTotalCount));
    if (gui::Unit* u = w.findUnit(QStringLiteral("标签7"))) u->setCaption(QString::number(gDeletedCount));
    if (gui::Unit* u = w.findUnit(QStringLiteral("标签10"))) u->setCaption(QString::number(gAvailableCount));
}

std::optional<QByteArray> readDocumentToLoad(PrivateStore& s) {
    std::optional<QByteArray> image = s.storeTryReadField(Field::word);
    if (!image) gui::messageBox(QStringLiteral("文件已损坏，无法打开！"), gui::Buttons::Ok, gui::Icon::Stop);
    return image;
}

int computeStripTop() {
    gui::Window* main = mainWindow();
    double bar = 0;
    double editor = 0;
    if (main) {
        if (gui::Unit* u = main->findUnit(QStringLiteral("工具条1"))) bar = u->height();
        if (gui::Unit* u = main->findUnit(QStringLiteral("办公组件1"))) editor = u->height();
    }
    return int(std::trunc(double(gui::screenHeight()) - bar - editor + 25.0));
}

void showSavingStatus() {
    gui::Window* main = mainWindow();
    if (!main) return;
    gui::Unit* status = main->findUnit(QStringLiteral("透明标签2"));
    if (!status) return;
    status->move(120, computeStripTop(), 388, 50);
    status->setCaption(QStringLiteral("正在保存，请稍候......"));
    // The store and editor calls that follow block the loop: paint the text before them.
    if (QWidget* w = status->widget()) {
        w->raise();
        w->repaint();
    }
}

void clearSavingStatus() {
    gui::Window* main = mainWindow();
    if (!main) return;
    if (gui::Unit* status = main->findUnit(QStringLiteral("透明标签2"))) status->setCaption(QString());
}

// ---- commands

void newDocument() { newOrClose(); }
void closeDocument() { newOrClose(); }

bool mayReplaceChangedDocument() {
    if (!documentChanged()) return true;
    if (ask(kBoxA) == gui::Answer::Yes) {
        loadSaveWindow();
        return !gui::exiting() && !documentChanged();
    }
    return ask(kBoxB) == gui::Answer::No;
}

void openDocument() {
    if (!documentChanged()) {
        loadOpenWindow();
        return;
    }
    if (ask(kBoxA) == gui::Answer::Yes) {
        loadSaveWindow();
        if (gui::exiting() || documentChanged()) return;
        startBlankDocument();
        loadOpenWindow();
        return;
    }
    if (ask(kBoxB) == gui::Answer::No) {
        startBlankDocument();
        loadOpenWindow();
    }
}

void saveDocument() {
    if (documentChanged()) {
        loadSaveWindow();
        return;
    }
    gui::messageBox(gOleSaveFlag == 1 ? QStringLiteral("您没作任何改动，可以不保存")
                                      : QStringLiteral("您没作任何改动，保存什么呢？"),
                    gui::Buttons::Ok, gui::Icon::None, QStringLiteral("保存"));
}

void saveDocumentAs() {
    setCurrentDocument(QString(), {});
    loadSaveWindow();
}

void insertOleObject() {
    gOleSaveFlag = 1;
    saveDocument();
    if (gui::exiting()) return;
    office::officeShowDialog(gSelectionObject, office::DialogRole::InsertObject);
}

void exitWithSaveQuestion() {
    if (!documentChanged()) {
        gui::exitProgram(0);
        return;
    }
    const gui::Answer first = ask(kBoxB);
    if (first == gui::Answer::Yes) {
        saveDocument();
        // Ends only once the edits are really in the store; otherwise the program goes on.
        if (gui::exiting() || documentChanged()) return;
        closeBothDocuments(false);
        gui::exitProgram(0);
        return;
    }
    const gui::Answer second = ask(kBoxB);
    if (second != gui::Answer::Yes && second != gui::Answer::No) return;
    if (ask(kBoxB) != gui::Answer::No) return;
    closeBothDocuments(true);
    if (gui::Window* main = mainWindow()) gui::removeTrayIcon(*main);
    gui::exitProgram(0);
}

void registerDocumentWindows() {
    // What is provided already (tests stand in for some of it) is left as it is.
    const auto window = [](const char* name, void (*reg)()) {
        if (!gui::isWindowTypeRegistered(QString::fromUtf8(name))) reg();
    };
    window(kSaveWindow, registerSaveWindow);
    window(kOpenWindow, registerOpenWindow);
    window(kFileManagerWindow, registerFileManagerWindow);
    window(kRecycleBinWindow, registerRecycleBinWindow);
    addGlobalsStep({QStringLiteral("documents"), resetDocumentValues, resetDocumentValues});
    const std::pair<const char*, Command> commands[] = {
        {"newDocument", newDocument},         {"closeDocument", closeDocument},
        {"openDocument", openDocument},       {"saveDocument", saveDocument},
        {"saveDocumentAs", saveDocumentAs},   {"insertOleObject", insertOleObject},
        {"exitWithSaveQuestion", exitWithSaveQuestion},
    };
    for (const auto& [name, fn] : commands)
        if (!hasCommand(QString::fromUtf8(name))) registerCommand(QString::fromUtf8(name), fn);
    if (!hasQuery(QStringLiteral("documentChanged"))) registerQuery(QStringLiteral("documentChanged"), documentChanged);
}

}  // namespace yz::notebook
