// Edits and the change test; handles; table commands; the component's dialogs.
#include "helpers.h"

#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

// Each test starts from a unit loaded with the bytes of a small document, a paragraph plus a table
// with text in it, and compares later bytes against that baseline.
class Edits : public ::testing::Test {
public:
    // The loaded unit must give back exactly the bytes it was loaded from, so a later equality
    // with image means no change rather than a different way of writing the same document.
    void SetUp() override
    {
        dialogs = std::make_shared<FakeDialogs>();
        setOfficeDialogs(dialogs);
        // A loaded document with a bit of everything to edit.
        OfficeUnit src(false);
        QTextCursor c = src.textCursor();
        c.insertText(QStringLiteral("第一段文字"));
        src.setTextCursor(c);
        // By the tests below, the first two fields are the row and column counts and the third is
        // the border, so this makes a 2 by 3 table.
        src.insertTable(TableSpec{2, 3, 1, 4, 100});
        c = src.textCursor();
        c.insertText(QStringLiteral("格"));
        src.setTextCursor(c);
        image = src.documentBytes();
        ASSERT_TRUE(unit.loadDocumentBytes(image));
        ASSERT_EQ(unit.documentBytes(), image);
    }
    void TearDown() override { setOfficeDialogs(nullptr); }

    // Steps one character at a time from the start until the cursor is in a table; with no table
    // it stops at the end of the document, and table commands then return false.
    void putCursorInTable()
    {
        QTextCursor c(unit.body());
        while (!c.currentTable() && c.movePosition(QTextCursor::NextCharacter)) { }
        unit.setTextCursor(c);
    }
    void putCursorAtStart() { unit.setTextCursor(QTextCursor(unit.body())); }

    std::shared_ptr<FakeDialogs> dialogs;
    QTemporaryDir tmp;
    OfficeUnit unit{true};
    QByteArray image;
};

// One body edit for the parameterised undo test; name becomes the test's suffix.
struct UndoableEdit {
    const char* name;
    std::function<void(Edits&, OfficeUnit&)> apply;
};

const UndoableEdit kUndoable[] = {
    {"type_text", [](Edits&, OfficeUnit& u) { u.insertText(QStringLiteral("加")); }},
    {"paragraph_break", [](Edits&, OfficeUnit& u) { u.insertText(QStringLiteral("\r\n")); }},
    {"bold",
        [](Edits&, OfficeUnit& u) {
            // Bolds the first two characters straight on the document, not through the unit; the
            // test still expects undo to take it back.
            QTextCursor c(u.body());
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
            QTextCharFormat f;
            f.setFontWeight(QFont::Bold);
            c.mergeCharFormat(f);
        }},
    {"alignment", [](Edits&, OfficeUnit& u) { u.view()->setAlignment(Qt::AlignRight); }},
    {"insert_time", [](Edits&, OfficeUnit& u) { u.insertTime(); }},
    {"insert_page_number", [](Edits&, OfficeUnit& u) { u.insertPageNumber(); }},
    {"insert_picture",
        [](Edits& e, OfficeUnit& u) {
            // The four numbers are the left, top, right and bottom of the rectangle, as the
            // fitting test below shows.
            ASSERT_TRUE(u.insertPictureFile(0, 0, 50, 50, writePicture(e.tmp.path(), "a.png", Qt::red)));
        }},
    {"insert_table", [](Edits&, OfficeUnit& u) { ASSERT_TRUE(u.insertTable(TableSpec{})); }},
    {"table_insert_row",
        [](Edits& e, OfficeUnit& u) {
            e.putCursorInTable();
            ASSERT_TRUE(u.tableInsertRow(2));
        }},
    {"table_delete_column",
        [](Edits& e, OfficeUnit& u) {
            e.putCursorInTable();
            ASSERT_TRUE(u.tableDeleteColumn());
        }},
    {"table_merge",
        [](Edits& e, OfficeUnit& u) {
            // Anchor in cell (0,0) and position in cell (1,1) select a 2 by 2 block of the 2 by 3
            // table.
            e.putCursorInTable();
            QTextCursor c = u.textCursor();
            QTextTable* t = c.currentTable();
            c.setPosition(t->cellAt(0, 0).firstPosition());
            c.setPosition(t->cellAt(1, 1).firstPosition(), QTextCursor::KeepAnchor);
            u.setTextCursor(c);
            ASSERT_TRUE(u.tableMergeCells());
        }},
};

class UndoEdit : public Edits, public ::testing::WithParamInterface<UndoableEdit> { };

// Applies the edit, checks that the edited bytes survive a reload, then undoes until the stack is
// empty; equality with image then holds only if the load in SetUp left no undo step.
TEST_P(UndoEdit, EditChangesTheBytesAndUndoRestoresThem)
{
    putCursorAtStart();
    GetParam().apply(*this, unit);
    const QByteArray edited = unit.documentBytes();
    EXPECT_NE(edited, image);
    // The edited image is itself canonical.
    OfficeUnit again(false);
    ASSERT_TRUE(again.loadDocumentBytes(edited));
    EXPECT_EQ(again.canonicalBytes(), edited);
    while (unit.body()->isUndoAvailable())
        officeUndo(&unit);
    EXPECT_EQ(unit.documentBytes(), image);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoEdit, ::testing::ValuesIn(kUndoable), [](const auto& info) { return std::string(info.param.name); });

// Edits to parts outside the body text, mostly driven by answers set on the fake dialogs before
// the unit's command asks for them.
struct ModelEdit {
    const char* name;
    std::function<void(Edits&, OfficeUnit&)> apply;
};

const ModelEdit kModelEdits[] = {
    {"header",
        [](Edits& e, OfficeUnit& u) {
            e.dialogs->header = bandWithPageNumber("h");
            u.insertHeader();
        }},
    {"footer",
        [](Edits& e, OfficeUnit& u) {
            e.dialogs->footer = bandWithPageNumber("f");
            u.insertFooter();
        }},
    {"page_setup",
        [](Edits& e, OfficeUnit& u) {
            e.dialogs->page = PageSetup::forPaper(Paper::B5, false);
            u.pageSetupDialog();
        }},
    {"text_watermark",
        [](Edits& e, OfficeUnit& u) {
            WatermarkChoice w;
            w.mark.kind = Watermark::Text;
            w.mark.text = QStringLiteral("草稿");
            e.dialogs->mark = w;
            u.showDialog(DialogRole::Watermark);
        }},
    {"background",
        [](Edits& e, OfficeUnit& u) {
            u.setBackgroundPicture(writePicture(e.tmp.path(), "bg.bmp", Qt::yellow, {8, 8}, "bmp"), 1);
        }},
};

class PartEdit : public Edits, public ::testing::WithParamInterface<ModelEdit> { };

// Types one character first so the part edit is the second undo step, which checks that part edits
// take turns on the same stack as body typing.
TEST_P(PartEdit, ChangesTheBytesSurvivesARoundTripAndUndoesInTurnWithTheBody)
{
    putCursorAtStart();
    unit.insertText(QStringLiteral("前"));
    const QByteArray typed = unit.documentBytes();
    GetParam().apply(*this, unit);
    const QByteArray edited = unit.documentBytes();
    EXPECT_NE(edited, typed);
    OfficeUnit again(false);
    ASSERT_TRUE(again.loadDocumentBytes(edited));
    EXPECT_EQ(again.documentBytes(), edited);
    EXPECT_EQ(again.canonicalBytes(), edited);

    // One undo takes back the part, the next the typing, and redo puts the part back.
    officeUndo(&unit);
    EXPECT_EQ(unit.documentBytes(), typed);
    officeUndo(&unit);
    EXPECT_EQ(unit.documentBytes(), image);
    // Redo goes through the body's document, so the part change must be recorded on the body's
    // stack for the second redo to restore it.
    unit.body()->redo();
    unit.body()->redo();
    EXPECT_EQ(unit.documentBytes(), edited);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PartEdit, ::testing::ValuesIn(kModelEdits), [](const auto& info) { return std::string(info.param.name); });

// With no answers set on the fake, every dialog command and both removals must leave the bytes
// alone. Eight calls are expected: header, footer, page setup, symbol and four roles; the two
// deletions ask nothing.
TEST_F(Edits, CancelledDialogsAndRemovingAbsentPartsChangeNothing)
{
    unit.insertHeader();
    unit.insertFooter();
    unit.pageSetupDialog();
    unit.symbolDialog();
    for (auto r : {DialogRole::InsertObject, DialogRole::Watermark, DialogRole::InsertPicture, DialogRole::InsertTable})
        unit.showDialog(r);
    unit.deleteHeader();
    unit.deleteFooter();
    officeUndo(&unit); // nothing to undo here is harmless
    EXPECT_EQ(unit.documentBytes(), image);
    EXPECT_EQ(dialogs->calls.size(), 8);
}

// A valid picture tiles, an all-white one clears the background yet still reports success, setting
// the first picture again gives exactly the earlier bytes, and a missing file reports failure and
// leaves the mode at None.
TEST_F(Edits, BackgroundFromMissingFileOrBlankPictureClearsIt)
{
    ASSERT_TRUE(unit.setBackgroundPicture(writePicture(tmp.path(), "bg.png", Qt::cyan), 1));
    EXPECT_EQ(unit.background().mode, Background::Tile);
    const QByteArray withBg = unit.documentBytes();
    EXPECT_TRUE(unit.setBackgroundPicture(writePicture(tmp.path(), "blank.bmp", Qt::white, {8, 8}, "bmp"), 1));
    EXPECT_EQ(unit.background().mode, Background::None);
    ASSERT_TRUE(unit.setBackgroundPicture(writePicture(tmp.path(), "bg.png", Qt::cyan), 1));
    EXPECT_EQ(unit.documentBytes(), withBg);
    EXPECT_FALSE(unit.setBackgroundPicture(tmp.path() + "/missing.bmp", 1));
    EXPECT_EQ(unit.background().mode, Background::None);
}

TEST_F(Edits, DialogAnswersReachTheDocument)
{
    dialogs->table = TableSpec{4, 5, 2, 2, 80};
    putCursorAtStart();
    unit.showDialog(DialogRole::InsertTable);
    QTextTable* t = unit.textCursor().currentTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 4);
    EXPECT_EQ(t->columns(), 5);

    dialogs->symbolText = QStringLiteral("★");
    unit.symbolDialog();
    EXPECT_TRUE(unit.body()->toPlainText().contains(QStringLiteral("★")));

    dialogs->picture = writePicture(tmp.path(), "pic.jpg", Qt::darkGreen, {2000, 1000}, "jpg");
    unit.showDialog(DialogRole::InsertPicture);
    const QSet<QString> names = referencedPictures(unit.body());
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.begin()->endsWith(".jpg"));
}

TEST_F(Edits, InsertedObjectsAreInertDataThatCanOnlyBeSavedAgain)
{
    // If the object were ever run it would create the file named ran in tmp, which the test checks
    // is absent at the end.
    const QByteArray script = "#!/bin/sh\necho run > " + tmp.path().toUtf8() + "/ran\n";
    dialogs->object = tmp.path() + "/tool.sh";
    QFile f(*dialogs->object);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    // Gives the source the owner execute bit so the test can check that the saved copy does not
    // keep it.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    putCursorAtStart();
    unit.showDialog(DialogRole::InsertObject);
    const QByteArray with = unit.documentBytes();
    EXPECT_NE(with, image);

    // Back from the image, the file is still there and is offered for saving only.
    OfficeUnit other(true);
    ASSERT_TRUE(other.loadDocumentBytes(with));
    EXPECT_EQ(other.canonicalBytes(), with);
    other.setTextCursor(QTextCursor(other.body()));
    ASSERT_FALSE(other.attachmentAtCursor().isEmpty());
    std::unique_ptr<QMenu> menu(other.view()->createContextMenu());
    QAction* saveAs = nullptr;
    // Finds the save-as entry by its exact menu text; if that text differs, saveAs stays null and
    // the next assertion fails.
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("另存为..."))
            saveAs = a;
    ASSERT_NE(saveAs, nullptr);
    dialogs->saveAs = tmp.path() + "/copy.sh";
    saveAs->trigger();
    EXPECT_EQ(dialogs->suggested, QStringLiteral("tool.sh"));
    QFile copy(*dialogs->saveAs);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), script);
    EXPECT_FALSE(copy.permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFile::exists(tmp.path() + "/ran"));

    while (unit.body()->isUndoAvailable())
        unit.undo();
    EXPECT_EQ(unit.documentBytes(), image);
}

// Empty paths and directories are refused without change; a picture is scaled to fit the rectangle
// keeping its shape: a 400 by 100 picture in corners (10,10) to (110,60) has room 100 by 50, scale
// min(100/400, 50/100) = 0.25, so 100 by 25.
TEST_F(Edits, InsertPictureFileFitsTheRectangleAndIgnoresNonPictures)
{
    putCursorAtStart();
    EXPECT_FALSE(unit.insertPictureFile(0, 62, 528, 552, QString()));
    EXPECT_FALSE(unit.insertPictureFile(0, 62, 528, 552, tmp.path()));
    EXPECT_EQ(unit.documentBytes(), image);
    ASSERT_TRUE(unit.insertPictureFile(10, 10, 110, 60, writePicture(tmp.path(), "big.png", Qt::red, {400, 100})));
    QTextCursor c(unit.body());
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextImageFormat f = c.charFormat().toImageFormat();
    EXPECT_EQ(int(f.width()), 100);
    EXPECT_EQ(int(f.height()), 25);
}

// With 第一 selected, the break goes after it and the selection stays, giving 第一 then a new
// paragraph 段文字; the \r\n pair yields one break.
TEST_F(Edits, InsertTextGoesAfterTheSelectionWithoutReplacingIt)
{
    QTextCursor c(unit.body());
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
    unit.setTextCursor(c);
    officeInsertText(&unit, QStringLiteral("\r\n"));
    EXPECT_TRUE(unit.body()->toPlainText().startsWith(QStringLiteral("第一\n段文字")));
}

// ---- tables -------------------------------------------------------------------

TEST_F(Edits, TableCommandsOutsideATableDoNothing)
{
    // The handle is taken before the cursor moves; the commands act wherever the unit's cursor is
    // when called.
    OfficeTable t = officeGetTableObject(&unit);
    putCursorAtStart();
    EXPECT_FALSE(officeTableMergeCells(t));
    EXPECT_FALSE(officeTableInsertRow(t, 2));
    EXPECT_FALSE(officeTableInsertColumn(t, 2));
    EXPECT_FALSE(officeTableDeleteRow(t));
    EXPECT_FALSE(officeTableDeleteColumn(t));
    EXPECT_EQ(unit.documentBytes(), image);
}

// Works on the 2 by 3 table from SetUp: inserting a row gives 3 rows, a column 4 columns, deleting
// a column 3 again; A marks cell (0,0) to show the new row and column went after it.
TEST_F(Edits, TableCommandsInsideATable)
{
    OfficeTable tbl = officeGetTableObject(&unit);
    putCursorInTable();
    QTextTable* t = unit.textCursor().currentTable();
    ASSERT_NE(t, nullptr);
    // Cursor in row 0, column 0: 2 puts the new row/column after it.
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("A"));
    unit.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    ASSERT_TRUE(officeTableInsertRow(tbl, 2));
    EXPECT_EQ(t->rows(), 3);
    EXPECT_TRUE(t->cellAt(0, 0).firstCursorPosition().block().text().startsWith(QStringLiteral("A")));
    EXPECT_TRUE(t->cellAt(1, 0).firstCursorPosition().block().text().isEmpty());
    ASSERT_TRUE(officeTableInsertColumn(tbl, 2));
    EXPECT_EQ(t->columns(), 4);
    EXPECT_TRUE(t->cellAt(0, 0).firstCursorPosition().block().text().startsWith(QStringLiteral("A")));
    ASSERT_TRUE(officeTableDeleteColumn(tbl));
    EXPECT_EQ(t->columns(), 3);

    // Merge needs a selection of at least two cells.
    EXPECT_FALSE(officeTableMergeCells(tbl));
    QTextCursor c = unit.textCursor();
    c.setPosition(t->cellAt(0, 0).firstPosition());
    // From cell (0,0) to (0,2) covers the whole first row of three columns, so the merged cell
    // spans 3.
    c.setPosition(t->cellAt(0, 2).firstPosition(), QTextCursor::KeepAnchor);
    unit.setTextCursor(c);
    ASSERT_TRUE(officeTableMergeCells(tbl));
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 3);

    // Deleting every row removes the table.
    unit.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    ASSERT_TRUE(officeTableDeleteRow(tbl));
    ASSERT_TRUE(officeTableDeleteRow(tbl));
    QTextCursor cur = unit.textCursor();
    ASSERT_NE(cur.currentTable(), nullptr);
    ASSERT_TRUE(officeTableDeleteRow(tbl));
    QTextCursor scan(unit.body());
    bool any = false;
    while (scan.movePosition(QTextCursor::NextCharacter))
        any = any || scan.currentTable();
    EXPECT_FALSE(any);
}

// Each 1 by 1 insert lands in the cell of the previous one, so kMaxTableDepth inserts reach the
// limit and one more is refused. The whole document is then pasted inside the innermost cell: the
// nesting must not grow, and a fresh unit must load the result.
TEST(TableLimits, TheEditorNeverNestsDeeperThanALoadAccepts)
{
    OfficeUnit u(true);
    for (int i = 0; i < kMaxTableDepth; ++i)
        ASSERT_TRUE(u.insertTable(TableSpec{1, 1, 1, 4, 100})) << i;
    EXPECT_FALSE(u.insertTable(TableSpec{1, 1, 1, 4, 100}));
    // A copy of the innermost table pasted into itself arrives as text only.
    QTextCursor c = u.textCursor();
    c.insertText(QStringLiteral("内"));
    c.select(QTextCursor::Document);
    u.setTextCursor(c);
    std::unique_ptr<QMimeData> mime(u.mimeForSelection());
    QTextCursor inner = u.body()->find(QStringLiteral("内"));
    inner.clearSelection();
    u.setTextCursor(inner);
    ASSERT_EQ(tableDepth(u.textCursor()), kMaxTableDepth);
    u.insertMime(mime.get());
    EXPECT_EQ(deepestTable(u.body()->rootFrame()), kMaxTableDepth);
    OfficeUnit v(false);
    EXPECT_TRUE(v.loadDocumentBytes(u.documentBytes()));
}

// ---- handles --------------------------------------------------------------------

TEST(Handles, StayValidAcrossNewLoadCloseAndTheUnitsEnd)
{
    auto* unit = new OfficeUnit(true);
    OfficeDocument doc = officeGetDocumentObject(unit);
    OfficeSelection sel = officeGetSelectionObject(unit);
    OfficeTable tbl = officeGetTableObject(unit);
    QTemporaryDir tmp;
    const QString pic = writePicture(tmp.path(), "p.png", Qt::blue);

    officeNewDocument(unit);
    EXPECT_TRUE(officeInsertPictureFile(sel, 0, 0, 10, 10, pic));
    const QByteArray one = officeGetDocumentBytes(unit);
    // After closing, the handles stay usable but report no pages and refuse edits, and the unit
    // writes no bytes.
    officeCloseDocument(unit);
    EXPECT_EQ(officeGetPageCount(doc), 0);
    EXPECT_FALSE(officeInsertPictureFile(sel, 0, 0, 10, 10, pic));
    EXPECT_TRUE(officeGetDocumentBytes(unit).isEmpty());
    EXPECT_TRUE(officeLoadDocumentBytes(unit, one));
    EXPECT_EQ(officeGetPageCount(doc), 1);
    EXPECT_TRUE(officeInsertPictureFile(sel, 0, 0, 10, 10, pic));
    EXPECT_NE(officeGetDocumentBytes(unit), one);

    // After the unit is gone the handles answer 0 or false, and insertHeader on the document
    // handle must return without crashing.
    delete unit;
    EXPECT_EQ(officeGetPageCount(doc), 0);
    EXPECT_FALSE(officeInsertPictureFile(sel, 0, 0, 10, 10, pic));
    EXPECT_FALSE(officeTableInsertRow(tbl, 2));
    officeInsertHeader(doc);
}

} // namespace
