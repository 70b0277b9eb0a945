// RecycleBinWindow: the recycled documents; 还原 brings one back, 彻底删除 removes one for good,
// 清空 removes them all.
#include "documents.h"
#include "globals.h"
#include "recyclebin.h"
#include "storelists.h"
#include "windows.h"

#include "gui/runtime.h"
#include "gui/window.h"
#include "store/privatestore.h"

namespace yz::notebook {

namespace {

const QString kList = QStringLiteral("列表框1");
const QString kCount = QStringLiteral("标签3");
// The file manager's document list, refilled when the recycle bin closes.
const QString kFileManagerList = QStringLiteral("列表框1");
const QString kPurgeButton = QStringLiteral("按钮1");
const QString kRestoreButton = QStringLiteral("按钮2");
const QString kEmptyButton = QStringLiteral("按钮3");
const QString kCloseButton = QStringLiteral("按钮4");

gui::WindowSpec recycleBinWindowSpec()
{
    using namespace layout;
    gui::WindowSpec s;
    s.name = QString::fromUtf8(kRecycleBinWindow);
    s.caption = QStringLiteral("回收站管理");
    // No place of its own: the middle of the screen, clear of the main window's menus and toolbar.
    s.centered = true;
    s.width = 566;
    s.height = 386;
    s.cancelUnit = kCloseButton;
    s.units = {
        label(QStringLiteral("标签1"), QStringLiteral("文件列表："), 32, 8, 88, 16),
        unit(gui::unit_types::ListBox, kList, QString(), 32, 24, 376, 320),
        label(QStringLiteral("标签2"), QStringLiteral("总计个数："), 418, 78, 73, 24),
        label(kCount, QString(), 487, 78, 65, 24),
        button(kPurgeButton, QStringLiteral("彻底删除"), 438, 159, 80, 24),
        button(kRestoreButton, QStringLiteral("还  原"), 438, 212, 80, 24),
        button(kEmptyButton, QStringLiteral("清  空"), 438, 265, 80, 24),
        button(kCloseButton, QStringLiteral("关  闭"), 438, 320, 80, 24),
    };
    return s;
}

bool isRecycledNamed(PrivateStore& st, const QString& name)
{
    return !name.isEmpty() && st.storeIsDeleted() && st.storeReadText(Field::fn) == name;
}

// Appends the recycled documents, in store order; returns how many lines it appended.
int fillRecycledDocumentList(gui::Unit& list)
{
    PrivateStore* s = store();
    s->storeFirst();
    const int n = s->storeRecordCount();
    int lines = 0;
    for (int i = 0; i < n; ++i) {
        if (s->storeIsDeleted()) {
            const QString fn = s->storeReadText(Field::fn);
            if (!fn.isEmpty()) {
                list.addItem(DocumentListLine{fn, s->storeReadText(Field::time)}.text());
                ++lines;
            }
        }
        s->storeSkip();
    }
    return lines;
}

void showCount(gui::Window& w)
{
    w.unit(kCount).setCaption(QString::number(gDeletedCount));
}

bool yes(const QString& text, const QString& title)
{
    return gui::messageBox(text, gui::Buttons::YesNo, gui::Icon::None, title) == gui::Answer::Yes;
}

void initRecycleBinWindow(gui::Window& w)
{
    recountDocuments();
    showCount(w);
    fillRecycledDocumentList(w.unit(kList));
}

void restoreRecycledDocument(gui::Window& w)
{
    gui::Unit& list = w.unit(kList);
    const int row = list.selection();
    if (row < 0) {
        gui::messageBox(
            QStringLiteral("您还没有选择任何文件！"), gui::Buttons::Ok, gui::Icon::Stop, QStringLiteral("还原"));
        return;
    }
    const QString name = nameFromListLine(list.itemText(row));
    PrivateStore* s = store();
    s->storeFirst();
    if (!s->storeFind([&](PrivateStore& st) { return !name.isEmpty() && st.storeReadText(Field::fn) == name; }))
        gui::messageBox(
            QStringLiteral("失败,不应出现的对话框，很可能是核心文件被破坏！！"), gui::Buttons::Ok, gui::Icon::Warning);
    if (!yes(QStringLiteral("是否还原文件！"), QStringLiteral("确认")))
        return;
    // The line and the count change only when a record really left the bin.
    int unmarked = 0;
    const bool ok = s->storeUndelete([&](PrivateStore& st) {
        if (!isRecycledNamed(st, name))
            return false;
        ++unmarked;
        return true;
    });
    if (!ok) {
        gui::messageBox(QStringLiteral("还原失败！"), gui::Buttons::Ok, gui::Icon::Stop, QStringLiteral("还原"));
        return;
    }
    if (unmarked == 0)
        return;
    list.removeItem(row);
    gDeletedCount -= 1;
    showCount(w);
}

void purgeRecycledDocument(gui::Window& w)
{
    gui::Unit& list = w.unit(kList);
    const int row = list.selection();
    if (row < 0) {
        gui::messageBox(
            QStringLiteral("没有选择任何文件！"), gui::Buttons::Ok, gui::Icon::Stop, QStringLiteral("彻底删除"));
        return;
    }
    const QString chosen = nameFromListLine(list.itemText(row));
    const QString broken = QStringLiteral("失败,不应出现的对话框，很可能是数据库被破坏！！");
    PrivateStore* s = store();
    s->storeFirst();
    if (!s->storeFind([&](PrivateStore& st) { return !chosen.isEmpty() && st.storeReadText(Field::fn) == chosen; }))
        gui::messageBox(broken, gui::Buttons::Ok, gui::Icon::Warning);
    if (!yes(QStringLiteral("是否彻底删除文件，不可恢复！！！"), QStringLiteral("确认删除")))
        return;
    // Nothing of it holds unless all of it does: a failure keeps the bin as it was.
    if (!purgeFromStore(*s, chosen))
        gui::messageBox(broken, gui::Buttons::Ok, gui::Icon::Warning);
    s->storeFirst();
    list.clearItems();
    gDeletedCount = fillRecycledDocumentList(list);
    showCount(w);
}

void emptyRecycleBin(gui::Window& w)
{
    if (!yes(QStringLiteral("本操作将清空回收站，所有文件不可恢复，是否清空？"), QStringLiteral("是否清空")))
        return;
    w.unit(kList).clearItems();
    if (packRecycleBin(*store())) {
        w.unit(kCount).setCaption(QStringLiteral("0"));
    } else {
        gui::messageBox(QStringLiteral("清空失败,不应出现在对话框，很可能是数据库被破坏！！"), gui::Buttons::Ok,
            gui::Icon::Stop, QStringLiteral("删除"));
    }
}

void refreshFileManagerAfterRecycleBin()
{
    if (gOpenModeFlag == QStringLiteral("1")) {
        gOpenModeFlag.clear();
        return;
    }
    PrivateStore* s = store();
    if (!s || !s->isOpen())
        return;
    s->storeFirst();
    gui::Window* manager = gui::window(QString::fromUtf8(kFileManagerWindow));
    if (!manager || !manager->alive())
        return;
    gui::Unit& list = manager->unit(kFileManagerList);
    list.clearItems();
    fillLiveDocumentList(list, manager);
}

void bindRecycleBinWindow(gui::Window& w)
{
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { initRecycleBinWindow(w); }));
    w.on(gui::Event::WillBeDestroyed, gui::SimpleHandler(refreshFileManagerAfterRecycleBin));
    w.on(kPurgeButton, gui::Event::Clicked, gui::SimpleHandler([&w] { purgeRecycledDocument(w); }));
    w.on(kRestoreButton, gui::Event::Clicked, gui::SimpleHandler([&w] { restoreRecycledDocument(w); }));
    w.on(kEmptyButton, gui::Event::Clicked, gui::SimpleHandler([&w] { emptyRecycleBin(w); }));
    w.on(kCloseButton, gui::Event::Clicked, gui::SimpleHandler([&w] { gui::destroyWindow(w); }));
}

} // namespace

void registerRecycleBinWindow()
{
    gui::registerWindowType(recycleBinWindowSpec(), bindRecycleBinWindow);
}

} // namespace yz::notebook
