// FileManagerWindow: the live documents with a preview; 编辑 opens one in the editor, 删除 moves
// it to the recycle bin, 改名 renames it, 回收站 opens the bin over this window.
#include "documents.h"
#include "editorlink.h"
#include "globals.h"
#include "officehost.h"
#include "recyclebin.h"
#include "storelists.h"
#include "windows.h"

#include "commands.h"
#include "gui/runtime.h"
#include "gui/window.h"
#include "office/document.h"
#include "store/privatestore.h"

namespace yz::notebook {

namespace {

const QString kList = QStringLiteral("列表框1");
const QString kNameBox = QStringLiteral("编辑框1");
const QString kPreview = QStringLiteral("办公组件1");
const QString kRecycleButton = QStringLiteral("按钮3");
const QString kRecycleBinButton = QStringLiteral("按钮4");
const QString kEditButton = QStringLiteral("按钮1");
const QString kRenameButton = QStringLiteral("按钮5");
const QString kCloseButton = QStringLiteral("按钮2");

gui::WindowSpec fileManagerWindowSpec()
{
    using namespace layout;
    gui::WindowSpec s;
    s.name = QString::fromUtf8(kFileManagerWindow);
    s.caption = QStringLiteral("文件管理");
    // No place of its own: the middle of the screen, clear of the main window's menus and toolbar.
    s.centered = true;
    s.width = 561;
    s.height = 390;
    s.cancelUnit = kCloseButton;
    gui::UnitSpec preview = previewUnitSpec(kPreview);
    preview.left = 16, preview.top = 216, preview.width = 368, preview.height = 96;
    s.units = {
        label(QStringLiteral("标签2"), QStringLiteral("文件列表"), 15, 2, 120, 22),
        unit(gui::unit_types::ListBox, kList, QString(), 16, 24, 368, 176),
        label(QStringLiteral("标签3"), QStringLiteral("内容提要"), 15, 203, 104, 12),
        preview,
        label(QStringLiteral("标签1"), QStringLiteral("文件名："), 15, 314, 56, 24),
        editBox(kNameBox, 71, 313, 312, 24),
        clearLabel(QStringLiteral("透明标签1"), QStringLiteral("这儿的删除是删除到回收站中，想彻底删除请进回收站"), 40,
            344, 480, 16),
        label(QStringLiteral("标签4"), QStringLiteral("文件总数："), 400, 17, 64, 24),
        label(QString::fromUtf8(kTotalCountLabel), QString(), 464, 17, 71, 24),
        label(QStringLiteral("标签6"), QStringLiteral("删除总数："), 400, 59, 64, 24),
        label(QString::fromUtf8(kDeletedCountLabel), QString(), 464, 59, 63, 24),
        label(QStringLiteral("标签8"), QStringLiteral("在 回 收 站 中"), 400, 79, 112, 24),
        label(QStringLiteral("标签9"), QStringLiteral("当前可用文件数："), 400, 120, 94, 24),
        label(QString::fromUtf8(kAvailableCountLabel), QString(), 495, 120, 50, 24),
        button(kRecycleButton, QStringLiteral("删  除"), 436, 155, 64, 25),
        button(kRecycleBinButton, QStringLiteral("回收站"), 436, 194, 64, 25),
        button(kEditButton, QStringLiteral("编  辑"), 436, 233, 64, 25),
        button(kRenameButton, QStringLiteral("改  名"), 436, 272, 64, 25),
        button(kCloseButton, QStringLiteral("关  闭"), 436, 312, 64, 25),
    };
    return s;
}

PrivateStore::Condition nameIs(const QString& name)
{
    return [name](PrivateStore& st) { return !name.isEmpty() && st.storeReadText(Field::fn) == name; };
}

void stop(const QString& text, const QString& title)
{
    gui::messageBox(text, gui::Buttons::Ok, gui::Icon::Stop, title);
}

bool confirm(const QString& text, const QString& title)
{
    return gui::messageBox(text, gui::Buttons::YesNo, gui::Icon::Warning, title) == gui::Answer::Yes;
}

void initFileManagerWindow(gui::Window& w)
{
    fillLiveDocumentList(w.unit(kList), &w);
}

void previewManagedDocument(gui::Window& w, int row)
{
    gui::Unit& nameBox = w.unit(kNameBox);
    nameBox.setText(nameFromListLine(w.unit(kList).itemText(row)));
    PrivateStore* s = store();
    office::OfficeUnit* preview = officeUnitIn(&w, kPreview);
    s->storeFirst();
    // The found record stays current: 编辑 and 删除 search from it (a damaged one can still be
    // moved to the bin).
    std::optional<QByteArray> image;
    if (s->storeFind(nameIs(nameBox.text())))
        image = readDocumentToLoad(*s);
    if (image)
        office::officeLoadDocumentBytes(preview, *image);
    else
        office::officeCloseDocument(preview);
}

void editManagedDocument(gui::Window& w)
{
    const QString name = w.unit(kNameBox).text();
    if (name.isEmpty()) {
        stop(QStringLiteral("您还没选择任何文件"), QStringLiteral("打开"));
        return;
    }
    PrivateStore* s = store();
    if (!s->storeFind(nameIs(name))) {
        stop(QStringLiteral("没找到此文件！"), QStringLiteral("编辑"));
        return;
    }
    const QByteArray id = s->currentRecordId();
    // A changed document in the editor is not replaced unasked; a save on the way moves the
    // current record, so the chosen one is found again by its identity.
    if (documentChanged()) {
        if (!mayReplaceChangedDocument())
            return;
        s->storeFirst();
        if (!s->storeFind([&id](PrivateStore& st) { return st.currentRecordId() == id; })) {
            stop(QStringLiteral("没找到此文件！"), QStringLiteral("编辑"));
            return;
        }
    }
    const QString fn = s->storeReadText(Field::fn);
    // A text that does not open leaves the editor, its name and its last-saved copy as they are.
    const std::optional<QByteArray> image = readDocumentToLoad(*s);
    if (!image)
        return;
    office::officeLoadDocumentBytes(mainEditor(), *image);
    refreshLastSavedCopy();
    setCurrentDocument(fn, id);
    s->storeFirst();
    gui::destroyWindow(w);
}

void recycleManagedDocument(gui::Window& w)
{
    gui::Unit& list = w.unit(kList);
    if (list.selection() < 0) {
        stop(QStringLiteral("没有选择任何文件"), QStringLiteral("管理"));
        return;
    }
    if (!confirm(QStringLiteral("确认删除？"), QStringLiteral("是否真的删除？")))
        return;
    PrivateStore* s = store();
    // Only the record that carries the name is marked; when none does from here on, nothing is.
    if (!s->storeFind(nameIs(w.unit(kNameBox).text()))) {
        stop(QStringLiteral("没找到此文件！"), QStringLiteral("管理"));
        return;
    }
    // A write the store refuses changes nothing, and the user is told so.
    if (!s->storeMarkDeleted()) {
        stop(QStringLiteral("删除失败！"), QStringLiteral("管理"));
        return;
    }
    list.clearItems();
    fillLiveDocumentList(list);
    s->storeFirst();
    gDeletedCount += 1;
    gAvailableCount = gTotalCount - gDeletedCount;
    showDocumentCounters(w);
    w.unit(kNameBox).setText(QString());
    office::officeCloseDocument(officeUnitIn(&w, kPreview));
}

void renameManagedDocument(gui::Window& w)
{
    gui::Unit& list = w.unit(kList);
    const QString title = QStringLiteral("改名");
    if (list.selection() < 0) {
        stop(QStringLiteral("没有选择任何文件"), title);
        return;
    }
    if (!confirm(QStringLiteral("确认改名？"), QStringLiteral("是否真的改名？")))
        return;
    const QString oldName = nameFromListLine(list.itemText(list.selection()));
    // The rules of a save hold for a new name too, or the lists could no longer show or find it.
    const QString newName = w.unit(kNameBox).text().remove(QLatin1Char(' '));
    if (newName == oldName) {
        stop(QStringLiteral("文件名没有更改呀"), title);
        return;
    }
    if (newName.isEmpty()) {
        gui::messageBox(QStringLiteral("无效的文件名"), gui::Buttons::Ok, gui::Icon::Warning, title);
        return;
    }
    PrivateStore* s = store();
    s->storeFirst();
    if (s->storeFind(nameIs(newName))) {
        s->storeFirst();
        gui::messageBox(QStringLiteral("文件名重复！"), gui::Buttons::Ok, gui::Icon::Warning, title);
        return;
    }
    s->storeFirst();
    const bool renamed = s->storeFind(nameIs(oldName)) && s->storeWriteFields({{Field::fn, newName.toUtf8()}});
    if (!renamed) {
        stop(QStringLiteral("文件名更改失败"), title);
        return;
    }
    gui::messageBox(QStringLiteral("文件名更改成功"), gui::Buttons::Ok, gui::Icon::Information, title);
    list.clearItems();
    fillLiveDocumentList(list);
}

void bindFileManagerWindow(gui::Window& w)
{
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { initFileManagerWindow(w); }));
    w.on(kList, gui::Event::SelectionChanged,
        gui::Handler([&w](gui::EventArgs& a) { previewManagedDocument(w, a.index); }));
    w.on(kRecycleButton, gui::Event::Clicked, gui::SimpleHandler([&w] { recycleManagedDocument(w); }));
    w.on(kRecycleBinButton, gui::Event::Clicked,
        gui::SimpleHandler([] { launchWindow(QString::fromUtf8(kRecycleBinWindow), true); }));
    w.on(kEditButton, gui::Event::Clicked, gui::SimpleHandler([&w] { editManagedDocument(w); }));
    w.on(kRenameButton, gui::Event::Clicked, gui::SimpleHandler([&w] { renameManagedDocument(w); }));
    w.on(kCloseButton, gui::Event::Clicked, gui::SimpleHandler([&w] { gui::destroyWindow(w); }));
}

} // namespace

void registerFileManagerWindow()
{
    gui::registerWindowType(fileManagerWindowSpec(), bindFileManagerWindow);
}

} // namespace yz::notebook
