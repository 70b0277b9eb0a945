// The editing view as a user drives it, and the real dialog forms.
#include "helpers.h"
#include "office/forms.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

// The Ctrl+Z key press in the view must reach the window's undo action exactly once and undo only
// trailing typing, so the text afterwards is a shorter prefix of the text before.
TEST(Editor, CtrlZReachesTheWindowsUndoCommandOnce)
{
    QMainWindow w;
    OfficeUnit unit(true, &w);
    w.setCentralWidget(unit.view());
    int triggered = 0;
    QAction* undo = w.menuBar()->addMenu(QStringLiteral("编辑"))->addAction(QStringLiteral("撤消"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&] {
        ++triggered;
        officeUndo(&unit);
    });
    // The window must be active and the view focused, or neither the key events nor the shortcut
    // are delivered; the ASSERT waits for activation.
    w.show();
    QApplication::setActiveWindow(&w);
    unit.view()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClicks(unit.view(), QStringLiteral("ab"));
    QTest::keyClick(unit.view(), Qt::Key_Return);
    QTest::keyClicks(unit.view(), QStringLiteral("cd"));
    const QString before = unit.body()->toPlainText();
    QTest::keyClick(unit.view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
    EXPECT_NE(unit.body()->toPlainText(), before);
    EXPECT_TRUE(before.startsWith(unit.body()->toPlainText()));
}

// Copying the whole document must give plain text without the object replacement character for the
// picture, with table cells joined by a tab, and must keep the selection.
TEST(Editor, CopyGivesCleanPlainTextOfTheWholeDocument)
{
    QTemporaryDir tmp;
    OfficeUnit unit(true);
    unit.insertText(QStringLiteral("标题"));
    ASSERT_TRUE(unit.insertPictureFile(0, 0, 50, 50, writePicture(tmp.path(), "p.png", Qt::red)));
    unit.insertText(QStringLiteral("\r\n"));
    ASSERT_TRUE(unit.insertTable(TableSpec{1, 2, 1, 4, 100}));
    QTextTable* t = unit.textCursor().currentTable();
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("甲"));
    t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("乙"));
    officeSelectAll(&unit);
    officeCopy(&unit);
    const QString text = QApplication::clipboard()->text();
    EXPECT_FALSE(text.contains(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(text.contains(QStringLiteral("标题"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("甲\t乙"))) << text.toStdString();
    EXPECT_TRUE(unit.textCursor().hasSelection()) << "the whole document stays selected";

    // Another unit of ours gets the picture too (embedded, not linked).
    OfficeUnit other(true);
    other.view()->paste();
    const QSet<QString> names = referencedPictures(other.body());
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(other.store()->contains(*names.begin()));
    EXPECT_TRUE(other.body()->toPlainText().contains(QStringLiteral("甲")));
}

TEST(Editor, PastedPixelsAreEmbedded)
{
    OfficeUnit unit(true);
    auto* mime = new QMimeData;
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    mime->setImageData(img);
    // The clipboard takes ownership of mime, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    unit.view()->paste();
    const QSet<QString> names = referencedPictures(unit.body());
    ASSERT_EQ(names.size(), 1);
    // Reloading into a separate unit checks that the pasted pixels, 30 by 20, are carried in the
    // bytes themselves.
    OfficeUnit v(false);
    ASSERT_TRUE(v.loadDocumentBytes(unit.documentBytes()));
    EXPECT_EQ(v.store()->image(*names.begin()).size(), QSize(30, 20));
}

TEST(Editor, ContextMenuOffersEditingFormattingAndTableCommands)
{
    auto dialogs = std::make_shared<FakeDialogs>();
    setOfficeDialogs(dialogs);
    OfficeUnit unit(true);
    unit.insertText(QStringLiteral("abc"));
    // Follows a slash-separated path: each part is matched by exact text among the current menu's
    // actions, the last match is returned, and earlier ones step into their submenu.
    auto find = [](QMenu* m, const QString& path) -> QAction* {
        QMenu* cur = m;
        const QStringList parts = path.split('/');
        for (int i = 0; i < parts.size(); ++i)
            for (QAction* a : cur->actions())
                if (a->text() == parts[i]) {
                    if (i + 1 == parts.size())
                        return a;
                    cur = a->menu();
                    break;
                }
        return nullptr;
    };
    std::unique_ptr<QMenu> m(unit.view()->createContextMenu());
    for (const char* p : {"剪切", "复制", "粘贴", "全选", "字体...", "颜色...", "段落对齐/居中", "表格/插入表格...",
             "表格/插入行", "表格/合并单元格", "表格/表格属性..."})
        EXPECT_NE(find(m.get(), QString::fromUtf8(p)), nullptr) << p;
    // The cursor is outside any table, so the row command is present but disabled.
    EXPECT_FALSE(find(m.get(), QStringLiteral("表格/插入行"))->isEnabled()) << "not in a table";

    QTextCursor c(unit.body());
    c.select(QTextCursor::Document);
    unit.setTextCursor(c);
    dialogs->colorAnswer = QColor(Qt::red);
    m.reset(unit.view()->createContextMenu());
    find(m.get(), QStringLiteral("颜色..."))->trigger();
    // After one step the cursor's format is that of the first character, which the colour command
    // must have made red.
    QTextCursor probe(unit.body());
    probe.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(probe.charFormat().foreground().color(), QColor(Qt::red));

    unit.insertTable(TableSpec{2, 2, 1, 4, 100});
    // Answer the properties dialog returns; only the border, 3, is checked.
    dialogs->tableProps = TableSpec{2, 2, 3, 6, 50};
    m.reset(unit.view()->createContextMenu());
    ASSERT_TRUE(find(m.get(), QStringLiteral("表格/插入行"))->isEnabled());
    // Snapshot taken before the property change, to show that the change alters the bytes.
    OfficeUnit copy(false);
    copy.loadDocumentBytes(unit.documentBytes());
    find(m.get(), QStringLiteral("表格/表格属性..."))->trigger();
    EXPECT_EQ(int(unit.textCursor().currentTable()->format().border()), 3);
    EXPECT_NE(unit.documentBytes(), copy.documentBytes()) << "a table property change is an edit";
    find(m.get(), QStringLiteral("段落对齐/居中"))->trigger();
    const QByteArray centred = unit.documentBytes();
    OfficeUnit again(false);
    ASSERT_TRUE(again.loadDocumentBytes(centred));
    EXPECT_EQ(again.canonicalBytes(), centred);
    // Resets by hand, since no fixture does it here.
    setOfficeDialogs(nullptr);
}

// Read-only mode makes the view read-only and refuses a table; after closing, the view is
// read-only even with the flag cleared, typing is ignored and the unit writes no bytes.
TEST(Editor, ReadOnlyPreviewAndClosedUnitRefuseEdits)
{
    OfficeUnit unit(true);
    unit.setReadOnly(true);
    EXPECT_TRUE(unit.view()->isReadOnly());
    EXPECT_FALSE(unit.insertTable(TableSpec{}));
    unit.setReadOnly(false);
    unit.closeDocument();
    EXPECT_TRUE(unit.view()->isReadOnly());
    unit.insertText(QStringLiteral("x"));
    EXPECT_TRUE(unit.documentBytes().isEmpty());
}

// ---- the real forms, driven like a user would --------------------------------

template <class T> T* child(QWidget* w, const char* name)
{
    // Looks a child up by objectName, so names here must match those set in the forms.
    return w->findChild<T*>(QLatin1String(name));
}

// Schedules act for the next pass of the event loop; the dialog command blocks in its own loop, so
// this must be called first, and it then finds the shown window by objectName or records a
// failure.
void whenShown(const QString& name, std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [name, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return act(w);
        ADD_FAILURE() << "window not shown: " << name.toStdString();
    });
}

TEST(Forms, TableDialogInsertsTheChosenTableAndCancelInsertsNothing)
{
    // No fake dialogs, so the unit opens its real forms.
    setOfficeDialogs(nullptr);
    OfficeUnit unit(true);
    // Bytes of the empty document, which a cancelled dialog must leave as they are.
    const QByteArray blank = unit.documentBytes();
    whenShown("OfficeTableDialog", [](QWidget* w) { child<QPushButton>(w, "cancelButton")->click(); });
    unit.showDialog(DialogRole::InsertTable);
    EXPECT_EQ(unit.documentBytes(), blank);

    whenShown("OfficeTableDialog", [](QWidget* w) {
        child<QSpinBox>(w, "rows")->setValue(3);
        child<QSpinBox>(w, "columns")->setValue(4);
        child<QPushButton>(w, "okButton")->click();
    });
    unit.showDialog(DialogRole::InsertTable);
    QTextTable* t = unit.textCursor().currentTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 3);
    EXPECT_EQ(t->columns(), 4);
}

TEST(Forms, PageSetupAndHeaderDialogs)
{
    setOfficeDialogs(nullptr);
    OfficeUnit unit(true);
    whenShown("OfficePageSetupDialog", [](QWidget* w) {
        auto* paper = child<QComboBox>(w, "paper");
        paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
        child<QRadioButton>(w, "landscape")->setChecked(true);
        child<QPushButton>(w, "okButton")->click();
    });
    officeGetDocumentObject(&unit).pageSetupDialog();
    EXPECT_EQ(unit.pageSetup().paper, Paper::A5);
    EXPECT_TRUE(unit.pageSetup().landscape);

    whenShown("OfficeHeaderDialog", [](QWidget* w) {
        auto* edit = child<QTextEdit>(w, "text");
        edit->insertPlainText(QStringLiteral("页眉文字 "));
        child<QPushButton>(w, "pageNumber")->click();
        child<QPushButton>(w, "okButton")->click();
    });
    officeGetDocumentObject(&unit).insertHeader();
    EXPECT_TRUE(unit.headerHtml().contains(QStringLiteral("页眉文字")));
    // The page number button must put this field marker into the header.
    EXPECT_TRUE(unit.headerHtml().contains(QStringLiteral("yzfield:page")));

    // Accepting without choosing must insert the first symbol of the list.
    whenShown("OfficeSymbolDialog", [](QWidget* w) { child<QPushButton>(w, "okButton")->click(); });
    officeSymbolDialog(&unit);
    EXPECT_EQ(unit.body()->toPlainText(), officeSymbols().first());
}

} // namespace

namespace {

TEST(Forms, RealPrintDialogAndPreviewOpenAndClose)
{
    // No print service, so the real print and preview dialogs open.
    setPrintService(nullptr);
    OfficeUnit unit(true);
    unit.insertText(QStringLiteral("预览"));
    int seen = 0;
    // Polls until the dialog is up, then closes it (gives up after a few seconds).
    auto closeModal = [&seen](const char* cls) {
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, tries, &seen, cls] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && m->inherits(cls)) {
                ++seen;
                m->close();
            } else if (++*tries < 250) {
                // Keeps polling; only a found dialog or the last try reaches the stop below.
                return;
            }
            timer->stop();
            // deleteLater, since the timer is still inside its own timeout.
            timer->deleteLater();
        });
        timer->start(20);
    };
    // Each poll is started before its blocking call, which returns once the dialog is closed.
    closeModal("QPrintPreviewDialog");
    officePrintPreview(&unit);
    closeModal("QPrintDialog");
    officePrint(&unit, true);
    EXPECT_EQ(seen, 2);
}

} // namespace

namespace {

// A solid-block blue text watermark and a green picture background must both show in a grab of the
// view: over 500 blue pixels and over 10000 green within tolerance 5.
TEST(Editor, WatermarkAndBackgroundShowInTheView)
{
    QTemporaryDir tmp;
    OfficeUnit unit(true);
    unit.view()->resize(500, 400);
    unit.view()->show();
    unit.insertText(QStringLiteral("正文"));
    WatermarkChoice w;
    w.mark.kind = Watermark::Text;
    w.mark.text = QStringLiteral("█████");
    w.mark.color = qRgb(0, 0, 255);
    w.mark.opacity = 100;
    w.mark.angle = 0;
    ASSERT_TRUE(unit.setWatermark(w));
    ASSERT_TRUE(unit.setBackgroundPicture(writePicture(tmp.path(), "bg.png", QColor(0, 255, 0), {10, 10}), 1));
    const QImage shot = unit.view()->grab().toImage();
    EXPECT_GT(countColor(shot, Qt::blue), 500);
    EXPECT_GT(countColor(shot, QColor(0, 255, 0), 5), 10000);
    // newDocument must clear the watermark and background, not only the text.
    unit.newDocument();
    const QImage plain = unit.view()->grab().toImage();
    EXPECT_EQ(countColor(plain, Qt::blue), 0);
    EXPECT_EQ(countColor(plain, QColor(0, 255, 0), 5), 0);
}

} // namespace
