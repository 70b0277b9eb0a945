// The office unit and the component's dialogs inside a running program,
// driven through the run time's test driver.
#include "office/gui_unit.h"

#include "gui/testdriver/driver.h"
#include "helpers.h"
#include "office/forms.h"

#include <QTextTable>
#include <gtest/gtest.h>

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::office;
using yz::office::test::writePicture;

namespace {

// Without `hidden`, props stays empty, so the unit's visibility is left to its default.
UnitSpec officeSpec(const QString& name, int l, int t, int w, int h, bool hidden = false)
{
    UnitSpec u;
    u.name = name;
    u.type = QLatin1String(kOfficeUnitType);
    u.left = l;
    u.top = t;
    u.width = w;
    u.height = h;
    if (hidden)
        u.props.insert(QStringLiteral("visible"), false);
    return u;
}

// A small stand-in for the notebook's main window: the editor, the hidden
// copy and an 编辑 menu with 撤消 on Ctrl+Z.
int undoCount = 0; // the window type is registered once per process

// The component is registered on every call, but the window type is registered only once, so
// repeated SetUp calls in one process are harmless.
void registerEditorWindow()
{
    registerOfficeComponent();
    if (isWindowTypeRegistered(QStringLiteral("EditorWindow")))
        return;
    WindowSpec s;
    s.name = QStringLiteral("EditorWindow");
    s.caption = QStringLiteral("编辑");
    s.width = 560;
    s.height = 560;
    // A visible editor of 528 x 490 and a hidden 24 x 24 copy placed beside it at x = 530, both
    // inside the 560-wide window.
    s.units = {officeSpec(QStringLiteral("办公组件1"), 0, 0, 528, 490),
        officeSpec(QStringLiteral("办公组件2"), 530, 0, 24, 24, true)};
    MenuSpec edit;
    edit.caption = QStringLiteral("编辑");
    MenuSpec undo;
    undo.caption = QStringLiteral("撤消");
    undo.shortcut = QStringLiteral("Ctrl+Z");
    edit.items.push_back(undo);
    s.menus.push_back(edit);
    registerWindowType(s, [](Window& w) {
        // The handler counts the click and undoes only 办公组件1, so the hidden copy never changes
        // through this menu item.
        w.on(QStringLiteral("编辑/撤消"), Event::Clicked, [&w] {
            ++undoCount;
            officeUndo(officeUnit(w, QStringLiteral("办公组件1")));
        });
    });
}

class OfficeInRuntime : public ::testing::Test {
protected:
    // undoCount is global and outlives each test, so it is reset here after registration.
    void SetUp() override
    {
        registerEditorWindow();
        undoCount = 0;
    }
    // Looks the unit up in the running window, so it only works once the harness has started
    // EditorWindow, which is why the tests call it inside afterStart.
    OfficeUnit* editor(Harness& h) { return officeUnit(h.win("EditorWindow").window(), QStringLiteral("办公组件1")); }
};

TEST_F(OfficeInRuntime, TableAndSymbolDialogsAreRunTimeWindows)
{
    Harness h;
    // Two handlers are queued for the same dialog, and the test relies on the first showing
    // getting the 3 x 4 answer and the second getting the cancel.
    h.onWindow(QStringLiteral("OfficeTableDialog"), [](Win& w) {
        w->unit(QStringLiteral("行数框")).setText(QStringLiteral("3"));
        w->unit(QStringLiteral("列数框")).setText(QStringLiteral("4"));
        w.unit(QStringLiteral("确定按钮")).click();
    });
    h.onWindow(QStringLiteral("OfficeTableDialog"), [](Win& w) { w.unit(QStringLiteral("取消按钮")).click(); });
    h.onWindow(QStringLiteral("OfficeSymbolDialog"), [](Win& w) {
        w.unit(QStringLiteral("符号列表")).select(2);
        w.unit(QStringLiteral("确定按钮")).click();
    });
    int rows = 0, cols = 0;
    bool unchangedByCancel = false;
    QString text;
    h.afterStart([&](Harness& hh) {
        OfficeUnit* u = editor(hh);
        OfficeSelection sel = officeGetSelectionObject(u);
        officeShowDialog(sel, DialogRole::InsertTable);
        // The table's size is read only if the cursor ended up inside the new table; otherwise
        // rows and cols stay 0 and the expectations fail.
        if (QTextTable* t = u->textCursor().currentTable()) {
            rows = t->rows();
            cols = t->columns();
        }
        const QByteArray before = officeGetDocumentBytes(u);
        officeShowDialog(sel, DialogRole::InsertTable);
        unchangedByCancel = officeGetDocumentBytes(u) == before;
        // The handler picks entry 2 of the list, which is why the check looks for
        // officeSymbols().at(2) in the text.
        officeSymbolDialog(u);
        text = u->body()->toPlainText();
    });
    // The afterStart lambda writes into these locals by reference, so they can only be checked
    // after run returns.
    EXPECT_EQ(h.run(QStringLiteral("EditorWindow")), 0);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);
    EXPECT_TRUE(unchangedByCancel);
    EXPECT_TRUE(text.contains(officeSymbols().at(2)));
}

TEST_F(OfficeInRuntime, PageSetupHeaderAndWatermarkDialogs)
{
    Harness h;
    const QString pic = writePicture(h.tempDir(), QStringLiteral("w.png"), Qt::green);
    h.onWindow(QStringLiteral("OfficePageSetupDialog"), [](Win& w) {
        w.unit(QStringLiteral("纸张框")).select(2); // A5
        w.unit(QStringLiteral("横向")).click();
        w->unit(QStringLiteral("左边距框")).setText(QStringLiteral("500")); // leaves no body: refused
        w.unit(QStringLiteral("确定按钮")).click();
        // The second confirm is accepted: the 20 typed here is read back as marginLeft 2000.
        w->unit(QStringLiteral("左边距框")).setText(QStringLiteral("20"));
        w.unit(QStringLiteral("确定按钮")).click();
    });
    h.onWindow(QStringLiteral("OfficeHeaderDialog"), [](Win& w) {
        w.unit(QStringLiteral("编辑区")).type(QStringLiteral("header "));
        // The button inserts the page-number field, which the header's HTML then shows as a
        // yzfield:page link.
        w.unit(QStringLiteral("页码按钮")).click();
        w.unit(QStringLiteral("确定按钮")).click();
    });
    h.onWindow(QStringLiteral("OfficeWatermarkDialog"), [](Win& w) {
        w.unit(QStringLiteral("浏览按钮")).click();
        w.unit(QStringLiteral("确定按钮")).click();
    });
    // Answers the file dialog that 浏览按钮 opens with the green picture, so the watermark becomes a
    // picture.
    h.fileDialog(FileExpect{}, pic);
    PageSetup page;
    QString header;
    Watermark mark;
    h.afterStart([&](Harness& hh) {
        OfficeUnit* u = editor(hh);
        OfficeDocument doc = officeGetDocumentObject(u);
        officePageSetupDialog(doc);
        officeInsertHeader(doc);
        OfficeSelection sel = officeGetSelectionObject(u);
        officeShowDialog(sel, DialogRole::Watermark);
        page = u->pageSetup();
        header = u->headerHtml();
        mark = u->watermark();
    });
    EXPECT_EQ(h.run(QStringLiteral("EditorWindow")), 0);
    EXPECT_EQ(page.paper, Paper::A5);
    EXPECT_TRUE(page.landscape);
    EXPECT_EQ(page.marginLeft, 2000);
    EXPECT_TRUE(header.contains(QStringLiteral("header"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("yzfield:page")));
    EXPECT_EQ(mark.kind, Watermark::Picture);
}

TEST_F(OfficeInRuntime, CtrlZGoesToTheMenuItemAndTheCopyStaysEqual)
{
    Harness h;
    bool equalAfterRefresh = false, changedAfterTyping = false, equalAfterUndo = false;
    h.afterStart([&](Harness& hh) {
        Win w = hh.win("EditorWindow");
        OfficeUnit* u = editor(hh);
        OfficeUnit* copy = officeUnit(w.window(), QStringLiteral("办公组件2"));
        // The copy is emptied and reloaded from the editor's bytes, so both start byte for byte
        // equal.
        officeCloseDocument(copy);
        officeLoadDocumentBytes(copy, officeGetDocumentBytes(u));
        equalAfterRefresh = officeGetDocumentBytes(copy) == officeGetDocumentBytes(u);
        w.unit(QStringLiteral("办公组件1")).type(QStringLiteral("abc"));
        changedAfterTyping = officeGetDocumentBytes(copy) != officeGetDocumentBytes(u);
        // Focus goes to the editor first, so the key reaches the window holding it; an undoCount
        // of 1 shows that Ctrl+Z ran the menu item exactly once.
        w.unit(QStringLiteral("办公组件1")).focus();
        w.shortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
        // Equal again only if that single undo took out all of "abc" and the copy was not touched.
        equalAfterUndo = officeGetDocumentBytes(copy) == officeGetDocumentBytes(u);
    });
    EXPECT_EQ(h.run(QStringLiteral("EditorWindow")), 0);
    EXPECT_TRUE(equalAfterRefresh);
    EXPECT_TRUE(changedAfterTyping);
    EXPECT_EQ(undoCount, 1);
    EXPECT_TRUE(equalAfterUndo);
}

TEST_F(OfficeInRuntime, InsertPictureUsesTheRunTimesFileDialog)
{
    Harness h;
    const QString pic = writePicture(h.tempDir(), QStringLiteral("p.png"), Qt::red);
    // Two answers are queued, a picture and then a cancel, and the two InsertPicture calls use
    // them in that order, so exactly one picture is expected.
    h.fileDialog(FileExpect{}, pic);
    h.fileDialogCancel();
    int pictures = -1;
    h.afterStart([&](Harness& hh) {
        OfficeUnit* u = editor(hh);
        OfficeSelection sel = officeGetSelectionObject(u);
        officeShowDialog(sel, DialogRole::InsertPicture);
        officeShowDialog(sel, DialogRole::InsertPicture);
        pictures = int(referencedPictures(u->body()).size());
    });
    EXPECT_EQ(h.run(QStringLiteral("EditorWindow")), 0);
    EXPECT_EQ(pictures, 1);
}

} // namespace
