// The 编辑 and 表格 menus (and 文件 > 页面设置) driven through MainWindow: each command's change to
// the document's byte image, taken back by one 撤消; the undo hint; the background picture.
#include "docs_fixture.h"

#include "editing.h"
#include "editorlink.h"

#include "office/document.h"
#include "office/editor.h"
#include "office/forms.h"
#include "office/text_document.h"
#include "officehost.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTextTable>
#include <functional>

using namespace yz;
using namespace yz::notebook;
using namespace yz::notebook::testing;
using gui::test::FileExpect;

namespace {

const QString kMain = QString::fromUtf8(kMainWindow);

// Fills an image of one colour and saves it under dir; Qt chooses the format from the name's
// suffix. A failed save is reported through EXPECT, but the path is still returned.
QString writePicture(const QString& dir, const QString& name, QColor color, QSize size = {40, 30})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    const QString path = QDir(dir).filePath(name);
    EXPECT_TRUE(img.save(path));
    return path;
}

// Returns null when the cursor is not inside a table.
QTextTable* tableAtCursor(office::OfficeUnit* u)
{
    return u->textCursor().currentTable();
}

// Setup: "text" then a 2 x 2 table, the cursor in its first cell.
void intoTable(office::OfficeUnit* u)
{
    u->insertText(QStringLiteral("text"));
    ASSERT_TRUE(u->insertTable(office::TableSpec{2, 2, 1, 4, 100}));
    QTextCursor c(u->body());
    // Steps forward one character at a time until the cursor is inside a table or the text ends.
    // The empty body is intentional.
    while (!c.currentTable() && c.movePosition(QTextCursor::NextCharacter)) { }
    u->setTextCursor(c);
}

void selectFirstRow(office::OfficeUnit* u)
{
    intoTable(u);
    QTextCursor c = u->textCursor();
    QTextTable* t = c.currentTable();
    // Anchors at cell (0,0) and extends to (0,1), so both cells of the first row are selected,
    // which 表格/合并单元 needs.
    c.setPosition(t->cellAt(0, 0).firstPosition());
    c.setPosition(t->cellAt(0, 1).firstPosition(), QTextCursor::KeepAnchor);
    u->setTextCursor(c);
}

// The right button's menu of an editor, asked for with the cursor where typing leaves it, at
// the end of the text; the menu's commands as it shows them, "" when none showed.
QStringList rightClickAtTheEnd(office::OfficeUnit* u)
{
    office::OfficeEditor* view = u ? u->view() : nullptr;
    if (!view)
        return {};
    QTextCursor c = u->textCursor();
    // Moves to the end, where typing leaves the cursor.
    c.movePosition(QTextCursor::End);
    u->setTextCursor(c);
    // What the platform sends on a right click (QTest's clicks carry no menu request).
    const QPoint at = view->cursorRect().center();
    // The local point is the centre of the cursor rectangle, and the global point is mapped from
    // the viewport, as a real click would give.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &request);
    QStringList commands;
    // The menu is found by object name, then closed and deleted so a later call cannot find this
    // one again. When no menu showed, the list stays empty.
    if (auto* menu = view->findChild<QMenu*>(QStringLiteral("officeContextMenu"))) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                commands << a->text();
        menu->close();
        delete menu;
    }
    return commands;
}

// Where the user stops typing, the menu asks what is at the cursor without asking Qt for a
// place past the text (the driver fails a test on a warning of Qt's text classes). In the
// editor and in the file manager's read-only preview, after edits and a new document.
TEST(EditorMenu, OpensAtTheEndOfTheTextWithoutAskingPastIt)
{
    StoreFolder folder({{QStringLiteral("a"), QStringLiteral("短文")}});
    Harness h(folder.path());
    prepareRun(h);
    QStringList inPreview;
    // Both prompts are answered No, so leaving the preview and starting a new document discard the
    // edits.
    h.answer(msg(QStringLiteral("文件已更改，请先保存！")), Answer::No)
        .answer(msg(QStringLiteral("是否保存文件")), Answer::No);
    h.onWindow(QStringLiteral("FileManagerWindow"), [&](Win& w) {
        // Selects the first listed document so the preview shows it before the right click.
        w.unit(QStringLiteral("列表框1")).select(0);
        inPreview = rightClickAtTheEnd(officeUnitIn(&w.window(), QStringLiteral("办公组件1")));
        w.unit(QStringLiteral("按钮2")).click();
    });
    QStringList inEditor, afterNew;
    h.afterStart([&](Harness& hh) {
        // Typing a run of 138 characters puts the cursor at the end of a long line.
        typeIntoEditor(QString(138, QLatin1Char('x')));
        inEditor = rightClickAtTheEnd(mainEditor());
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("工具/文件管理")));
        typeIntoEditor(QStringLiteral("12345"));
        afterNew = rightClickAtTheEnd(mainEditor());
    });
    EXPECT_EQ(h.run(kMain), 0);
    // Only the first five commands are compared, while the preview must show exactly four.
    EXPECT_EQ(inEditor.mid(0, 5).join(QLatin1Char(' ')).toStdString(), "剪切 复制 粘贴 全选 字体...");
    EXPECT_EQ(afterNew, inEditor);
    EXPECT_EQ(inPreview.join(QLatin1Char(' ')).toStdString(), "剪切 复制 粘贴 全选");
}

// script registers dialog answers before the run starts. setup prepares the editor inside
// afterStart, and changed checks the command's own effect besides the byte change.
struct CommandCase {
    const char* label;
    const char* menu;
    std::function<void(office::OfficeUnit*, const QString& tmp)> setup;
    std::function<void(Harness&, const QString& tmp)> script;
    std::function<bool(office::OfficeUnit*)> changed; // the change the command makes
};

// Lets gtest print a case by its label in failure messages.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.label;
}

auto noSetup = [](office::OfficeUnit*, const QString&) {};
auto noScript = [](Harness&, const QString&) {};
// Returns a window handler that clicks the unit with the given name.
auto click = [](const char* button) { return [button](Win& w) { w.unit(QString::fromUtf8(button)).click(); }; };

// Looks at the first table in the body and gives its rows or columns, or -1 when there is no
// table.
int tableCells(office::OfficeUnit* u, bool rows)
{
    QTextCursor c(u->body());
    while (!c.currentTable() && c.movePosition(QTextCursor::NextCharacter)) { }
    QTextTable* t = c.currentTable();
    return t ? (rows ? t->rows() : t->columns()) : -1;
}

const CommandCase kCommands[] = {
    {"page_setup", "文件/页面设置", noSetup,
        [](Harness& h, const QString&) {
            h.onWindow(QStringLiteral("OfficePageSetupDialog"), [](Win& w) {
                w.unit(QStringLiteral("横向")).click();
                w.unit(QStringLiteral("确定按钮")).click();
            });
        },
        [](office::OfficeUnit* u) { return u->pageSetup().landscape; }},
    {"insert_picture_direct", "编辑/插入图片/直插方式", noSetup,
        [](Harness& h, const QString& tmp) {
            FileExpect e;
            e.kind = gui::DialogKind::Open;
            // The open dialog is answered with a red PNG written into the run's temporary folder.
            h.fileDialog(e, writePicture(tmp, QStringLiteral("p.png"), Qt::red));
        },
        [](office::OfficeUnit* u) { return office::referencedPictures(u->body()).size() == 1; }},
    {"insert_background", "编辑/设置背景/插入", noSetup,
        [](Harness& h, const QString& tmp) {
            FileExpect e;
            e.kind = gui::DialogKind::Open;
            e.title = QStringLiteral("打开");
            e.filter = QStringLiteral("位图文件(*.BMP)|*.BMP");
            // Besides the kind, the dialog must show this title and filter. It is answered with an
            // 8 x 8 yellow BMP, which must end up tiled.
            h.fileDialog(e, writePicture(tmp, QStringLiteral("bg.bmp"), Qt::yellow, {8, 8}));
        },
        [](office::OfficeUnit* u) { return u->background().mode == office::Background::Tile; }},
    {"remove_background", "编辑/设置背景/去除",
        [](office::OfficeUnit* u, const QString& tmp) {
            u->insertText(QStringLiteral("text"));
            // A background is set first so 去除 has something to remove.
            ASSERT_TRUE(u->setBackgroundPicture(writePicture(tmp, QStringLiteral("bg.bmp"), Qt::yellow, {8, 8}), 1));
        },
        noScript, [](office::OfficeUnit* u) { return u->background().mode == office::Background::None; }},
    {"insert_page_number", "编辑/插入页码", noSetup, noScript,
        [](office::OfficeUnit* u) { return u->body()->toPlainText() == QStringLiteral("1"); }},
    {"insert_time", "编辑/插入时间", noSetup, noScript,
        [](office::OfficeUnit* u) {
            return u->body()->toPlainText() == gui::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }},
    {"set_watermark", "编辑/设置水印", noSetup,
        [](Harness& h, const QString&) {
            h.onWindow(QStringLiteral("OfficeWatermarkDialog"), [](Win& w) {
                w.unit(QStringLiteral("文字水印")).click();
                w.unit(QStringLiteral("确定按钮")).click();
            });
        },
        [](office::OfficeUnit* u) { return u->watermark().kind == office::Watermark::Text; }},
    {"special_symbol", "编辑/特殊符号", noSetup,
        [](Harness& h, const QString&) {
            h.onWindow(QStringLiteral("OfficeSymbolDialog"), [](Win& w) {
                // The third symbol in the list is chosen, and the body must then equal that same
                // entry of officeSymbols().
                w.unit(QStringLiteral("符号列表")).select(2);
                w.unit(QStringLiteral("确定按钮")).click();
            });
        },
        [](office::OfficeUnit* u) { return u->body()->toPlainText() == office::officeSymbols().value(2); }},
    {"insert_header", "编辑/页脚页眉/插入页眉", noSetup,
        [](Harness& h, const QString&) {
            h.onWindow(QStringLiteral("OfficeHeaderDialog"), [](Win& w) {
                w.unit(QStringLiteral("页码按钮")).click();
                w.unit(QStringLiteral("确定按钮")).click();
            });
        },
        [](office::OfficeUnit* u) { return !u->headerHtml().isEmpty() && u->footerHtml().isEmpty(); }},
    {"delete_header", "编辑/页脚页眉/删除页眉",
        [](office::OfficeUnit* u, const QString&) {
            u->insertText(QStringLiteral("text"));
            u->setHeaderHtml(QStringLiteral("<p>页眉</p>"));
        },
        noScript, [](office::OfficeUnit* u) { return u->headerHtml().isEmpty(); }},
    {"insert_footer", "编辑/页脚页眉/插入页脚", noSetup,
        [](Harness& h, const QString&) {
            h.onWindow(QStringLiteral("OfficeFooterDialog"), [](Win& w) {
                w.unit(QStringLiteral("页码按钮")).click();
                w.unit(QStringLiteral("确定按钮")).click();
            });
        },
        [](office::OfficeUnit* u) { return !u->footerHtml().isEmpty() && u->headerHtml().isEmpty(); }},
    {"delete_footer", "编辑/页脚页眉/删除页脚",
        [](office::OfficeUnit* u, const QString&) {
            u->insertText(QStringLiteral("text"));
            u->setFooterHtml(QStringLiteral("<p>页脚</p>"));
        },
        noScript, [](office::OfficeUnit* u) { return u->footerHtml().isEmpty(); }},
    {"define_table", "表格/定义表格", noSetup,
        [](Harness& h, const QString&) { h.onWindow(QStringLiteral("OfficeTableDialog"), click("确定按钮")); },
        [](office::OfficeUnit* u) { return tableCells(u, true) == 2 && tableCells(u, false) == 2; }},
    {"merge_cells", "表格/合并单元", [](office::OfficeUnit* u, const QString&) { selectFirstRow(u); }, noScript,
        [](office::OfficeUnit* u) {
            QTextTable* t = tableAtCursor(u);
            return t && t->cellAt(0, 0).columnSpan() == 2;
        }},
    {"insert_row", "表格/插入/行", [](office::OfficeUnit* u, const QString&) { intoTable(u); }, noScript,
        [](office::OfficeUnit* u) { return tableCells(u, true) == 3 && tableCells(u, false) == 2; }},
    {"insert_column", "表格/插入/列", [](office::OfficeUnit* u, const QString&) { intoTable(u); }, noScript,
        [](office::OfficeUnit* u) { return tableCells(u, true) == 2 && tableCells(u, false) == 3; }},
    {"delete_row", "表格/删除/删除行", [](office::OfficeUnit* u, const QString&) { intoTable(u); }, noScript,
        [](office::OfficeUnit* u) { return tableCells(u, true) == 1 && tableCells(u, false) == 2; }},
    {"delete_column", "表格/删除/删除列", [](office::OfficeUnit* u, const QString&) { intoTable(u); }, noScript,
        [](office::OfficeUnit* u) { return tableCells(u, true) == 2 && tableCells(u, false) == 1; }},
};

class EditingCommand : public ::testing::TestWithParam<CommandCase> { };

TEST_P(EditingCommand, ChangesTheImageAndOneUndoTakesItBack)
{
    const CommandCase& c = GetParam();
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    // The dialog answers are registered before the run so they are waiting when the menu command
    // opens its dialog.
    c.script(h, h.tempDir());
    h.afterStart([&](Harness& hh) {
        office::OfficeUnit* u = mainEditor();
        ASSERT_NE(u, nullptr);
        c.setup(u, hh.tempDir());
        // These snapshots are taken after setup, so the undo must return to the set-up state, not
        // to an empty document.
        const QByteArray before = u->documentBytes();
        const bool changedBefore = documentChanged();
        ASSERT_TRUE(hh.win(kMain).menu(QString::fromUtf8(c.menu)));
        EXPECT_NE(u->documentBytes(), before);
        EXPECT_TRUE(c.changed(u));
        EXPECT_TRUE(documentChanged());
        // A single 撤消 must restore both the bytes and the changed flag.
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("编辑/撤消")));
        EXPECT_EQ(u->documentBytes(), before);
        EXPECT_EQ(documentChanged(), changedBefore);
    });
    EXPECT_EQ(h.run(kMain), 0);
}

// Each instance is named by its label.
INSTANTIATE_TEST_SUITE_P(Table, EditingCommand, ::testing::ValuesIn(kCommands),
    [](const auto& info) { return std::string(info.param.label); });

// Dialogs answered with 取消 (or a cancelled file dialog) leave the document as it was.
TEST(EditingCommands, CancelledDialogsChangeNothing)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    auto cancel = click("取消按钮");
    h.onWindow(QStringLiteral("OfficePageSetupDialog"), cancel);
    // One cancel for each of the two commands below that open a file dialog.
    h.fileDialogCancel();
    h.fileDialogCancel();
    h.onWindow(QStringLiteral("OfficeWatermarkDialog"), cancel);
    h.onWindow(QStringLiteral("OfficeSymbolDialog"), cancel);
    h.onWindow(QStringLiteral("OfficeHeaderDialog"), cancel);
    h.onWindow(QStringLiteral("OfficeFooterDialog"), cancel);
    h.onWindow(QStringLiteral("OfficeTableDialog"), cancel);
    h.afterStart([](Harness& hh) {
        typeIntoEditor(QStringLiteral("kept"));
        const QByteArray before = mainEditor()->documentBytes();
        Win main = hh.win(kMain);
        // Every command must leave the typed document byte for byte as it was.
        for (const char* path : {"文件/页面设置", "编辑/插入图片/直插方式", "编辑/设置背景/插入", "编辑/设置水印",
                 "编辑/特殊符号", "编辑/页脚页眉/插入页眉", "编辑/页脚页眉/插入页脚", "表格/定义表格",
                 // Outside a table the table commands have nothing to act on.
                 "表格/合并单元", "表格/插入/行", "表格/插入/列", "表格/删除/删除行", "表格/删除/删除列",
                 // With none there is nothing to delete.
                 "编辑/页脚页眉/删除页眉", "编辑/页脚页眉/删除页脚"}) {
            ASSERT_TRUE(main.menu(QString::fromUtf8(path))) << path;
            EXPECT_EQ(mainEditor()->documentBytes(), before) << path;
        }
    });
    EXPECT_EQ(h.run(kMain), 0);
}

// ------------------------------------------------------------------ undo and its hint

TEST(UndoEdit, MenuAndCtrlZEachUndoOneStepAndShowTheHint)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    h.afterStart([](Harness& hh) {
        office::OfficeUnit* u = mainEditor();
        Win main = hh.win(kMain);
        // Counts the balloons shown so far; each undo is expected to add one.
        const auto hints = [&hh] { return hh.balloons().shown.size(); };
        // Nothing to undo yet: the hint still shows.
        ASSERT_TRUE(main.menu(QStringLiteral("编辑/撤消")));
        ASSERT_EQ(hints(), 1u);
        const gui::BalloonRequest& r = hh.balloons().shown.back().request;
        EXPECT_EQ(hh.balloons().shown.back().window, kMain);
        EXPECT_EQ(r.text, QStringLiteral("快捷键ctrl+z"));
        EXPECT_EQ(r.style, -1);
        EXPECT_FALSE(r.flag);
        // The hint is placed at the mouse cursor's position.
        EXPECT_EQ(QPoint(r.x, r.y), QCursor::pos());

        u->insertText(QStringLiteral("one"));
        const QByteArray afterOne = u->documentBytes();
        // Three separate edits follow: text, a table, then a header.
        ASSERT_TRUE(u->insertTable(office::TableSpec{}));
        u->setHeaderHtml(QStringLiteral("<p>页眉</p>"));

        ASSERT_TRUE(main.menu(QStringLiteral("编辑/撤消")));
        // One 撤消 takes back only the header; the table is still there with its 2 rows.
        EXPECT_TRUE(u->headerHtml().isEmpty());
        EXPECT_EQ(tableCells(u, true), 2);
        EXPECT_EQ(hints(), 2u);

        // Focuses the editor so the shortcut reaches it.
        main.unit(QString::fromUtf8(kEditorUnit)).focus();
        ASSERT_TRUE(main.shortcut(QKeySequence(QStringLiteral("Ctrl+Z"))));
        // The first Ctrl+Z removes the table and leaves the bytes as they were after "one".
        EXPECT_EQ(u->documentBytes(), afterOne);
        EXPECT_EQ(u->body()->toPlainText(), QStringLiteral("one"));
        EXPECT_EQ(hints(), 3u);
        EXPECT_EQ(hh.balloons().shown.back().request.text, QStringLiteral("快捷键ctrl+z"));

        ASSERT_TRUE(main.shortcut(QKeySequence(QStringLiteral("Ctrl+Z"))));
        EXPECT_EQ(u->body()->toPlainText(), QString());
        // With every edit undone, the document no longer counts as changed.
        EXPECT_FALSE(documentChanged());
        EXPECT_EQ(hints(), 4u);
    });
    EXPECT_EQ(h.run(kMain), 0);
}

// ------------------------------------------------------------------ background picture

TEST(Background, InsertOffersTheShippedFolderAndKeepsTheLastFileName)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    // The first dialog must open in the shipped folder yzlib/bgimg with no file name filled in.
    const QString bgDir = QDir(folder.path()).filePath(QStringLiteral("yzlib/bgimg"));
    QDir().mkpath(bgDir);
    const QString picture = writePicture(bgDir, QStringLiteral("1.bmp"), Qt::blue, {8, 8});
    FileExpect first;
    first.folder = bgDir;
    first.fileName = QString();
    h.fileDialog(first, picture);
    // Cancelled: the background stays; the dialog comes back with the file chosen before.
    FileExpect second;
    // The second dialog must offer the picture chosen the first time; it is then cancelled.
    second.fileName = picture;
    h.fileDialogCancel(second);
    h.afterStart([](Harness& hh) {
        Win main = hh.win(kMain);
        ASSERT_TRUE(main.menu(QStringLiteral("编辑/设置背景/插入")));
        const office::Background set = mainEditor()->background();
        EXPECT_EQ(set.mode, office::Background::Tile);
        ASSERT_TRUE(main.menu(QStringLiteral("编辑/设置背景/插入")));
        // After the cancel the background is unchanged from the first insert.
        EXPECT_EQ(mainEditor()->background(), set);
    });
    EXPECT_EQ(h.run(kMain), 0);
}

struct BackgroundFault {
    const char* label;
    std::function<QString(const QString& dir)> file; // the file chosen in the dialog
};

void PrintTo(const BackgroundFault& c, std::ostream* os)
{
    *os << c.label;
}

class BackgroundFromBadFile : public ::testing::TestWithParam<BackgroundFault> { };

TEST_P(BackgroundFromBadFile, ClearsTheBackground)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    // The dialog carries no expectations and is answered with the faulty file.
    h.fileDialog(FileExpect{}, GetParam().file(h.tempDir()));
    h.afterStart([](Harness& hh) {
        office::OfficeUnit* u = mainEditor();
        // A valid background is set first so that clearing it is visible. The document must then
        // match the bytes of a fresh OfficeUnit constructed with false.
        ASSERT_TRUE(u->setBackgroundPicture(writePicture(hh.tempDir(), QStringLiteral("ok.bmp"), Qt::red, {8, 8}), 1));
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("编辑/设置背景/插入")));
        EXPECT_EQ(u->background().mode, office::Background::None);
        EXPECT_EQ(u->documentBytes(), [] {
            office::OfficeUnit blank(false);
            return blank.documentBytes();
        }());
    });
    EXPECT_EQ(h.run(kMain), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, BackgroundFromBadFile,
    ::testing::Values(BackgroundFault{"missing", [](const QString& d) { return QDir(d).filePath("gone.bmp"); }},
        BackgroundFault{"damaged",
            [](const QString& d) {
                // The file begins like a bitmap but holds only text after that.
                const QString p = QDir(d).filePath("bad.bmp");
                QFile f(p);
                f.open(QIODevice::WriteOnly);
                f.write("BM this is no picture at all");
                return p;
            }},
        BackgroundFault{"a_folder", [](const QString& d) { return d; }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Background, RemoveWorksWithTheShippedBlankPictureAndWithoutIt)
{
    // Runs once with the 16 x 16 white yzlib/do-not-del.bmp present and once without it. Removing
    // the background must clear it in both runs.
    for (bool shipped : {true, false}) {
        SCOPED_TRACE(shipped ? "blank picture present" : "blank picture gone");
        StoreFolder folder;
        if (shipped) {
            QImage blank(16, 16, QImage::Format_RGB32);
            blank.fill(Qt::white);
            ASSERT_TRUE(blank.save(QDir(folder.path()).filePath(QStringLiteral("yzlib/do-not-del.bmp"))));
        }
        Harness h(folder.path());
        prepareRun(h);
        h.afterStart([](Harness& hh) {
            office::OfficeUnit* u = mainEditor();
            ASSERT_TRUE(
                u->setBackgroundPicture(writePicture(hh.tempDir(), QStringLiteral("bg.bmp"), Qt::red, {8, 8}), 1));
            ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("编辑/设置背景/去除")));
            EXPECT_EQ(u->background().mode, office::Background::None);
        });
        EXPECT_EQ(h.run(kMain), 0);
    }
}

} // namespace
