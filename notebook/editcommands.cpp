// The 编辑 and 表格 menus (and 文件 > 页面设置): each command hands the document to the office
// component, on the editor itself or on one of the three objects fetched at start-up.
#include "parts.h"

#include "commands.h"
#include "documents.h"
#include "editing.h"
#include "editorlink.h"
#include "mainwindow.h"

#include "core/runfolder.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "office/document.h"

#include <QCursor>
#include <utility>

namespace yz::notebook {

namespace {

gui::Window* mainWindow() { return gui::Runtime::active() ? gui::window(QString::fromUtf8(kMainWindow)) : nullptr; }

void undoEdit() {
    office::officeUndo(mainEditor());
    gui::Window* w = mainWindow();
    auto* balloon = w ? w->unitAs<gui::BalloonUnit>(QString::fromUtf8(kBalloonTip)) : nullptr;
    if (!balloon) return;
    // The hint shows even when there was nothing to undo: it teaches the key, not the result.
    const QPoint at = QCursor::pos();
    balloon->show(at.x(), at.y(), QStringLiteral("快捷键ctrl+z"), -1, false);
}

void insertBackgroundPicture() {
    gui::Window* w = mainWindow();
    auto* dialog = w ? w->unitAs<gui::CommonDialogUnit>(QString::fromUtf8(kSharedDialog)) : nullptr;
    if (!dialog) return;
    // The file name is left as the dialog's last use left it.
    dialog->props.kind = gui::DialogKind::Open;
    dialog->props.filter = QStringLiteral("位图文件(*.BMP)|*.BMP");
    dialog->props.title = QStringLiteral("打开");
    dialog->props.folder = runPath(QStringLiteral("\\yzlib\\bgimg"));
    if (!dialog->show()) return;
    office::officeSetBackgroundPicture(gDocumentObject, dialog->fileName(), 1);
}

void removeBackgroundPicture() {
    // The component takes the shipped blank picture, or a file that is gone, as no background.
    office::officeSetBackgroundPicture(gDocumentObject, runPath(QStringLiteral("\\yzlib\\do-not-del.bmp")), 1);
}

// Table rows and columns go after the cursor's.
constexpr int kAfterCursor = 2;

const std::pair<const char*, Command> kEditingCommands[] = {
    {"pageSetup", [] { office::officePageSetupDialog(gDocumentObject); }},
    {"undoEdit", undoEdit},
    {"insertPictureDirect", [] { office::officeShowDialog(gSelectionObject, office::DialogRole::InsertPicture); }},
    {"insertBackgroundPicture", insertBackgroundPicture},
    {"removeBackgroundPicture", removeBackgroundPicture},
    {"insertPageNumber", [] { office::officeInsertPageNumber(mainEditor()); }},
    {"insertTime", [] { office::officeInsertTime(mainEditor()); }},
    {"setWatermark", [] { office::officeShowDialog(gSelectionObject, office::DialogRole::Watermark); }},
    {"insertSpecialSymbol", [] { office::officeSymbolDialog(mainEditor()); }},
    {"insertHeader", [] { office::officeInsertHeader(gDocumentObject); }},
    {"deleteHeader", [] { office::officeDeleteHeader(gDocumentObject); }},
    {"insertFooter", [] { office::officeInsertFooter(gDocumentObject); }},
    {"deleteFooter", [] { office::officeDeleteFooter(gDocumentObject); }},
    {"previewPrint", [] { office::officePrintPreview(mainEditor()); }},
    {"defineTable", [] { office::officeShowDialog(gSelectionObject, office::DialogRole::InsertTable); }},
    {"mergeTableCells", [] { office::officeTableMergeCells(gTableObject); }},
    {"insertTableRow", [] { office::officeTableInsertRow(gTableObject, kAfterCursor); }},
    {"insertTableColumn", [] { office::officeTableInsertColumn(gTableObject, kAfterCursor); }},
    {"deleteTableRow", [] { office::officeTableDeleteRow(gTableObject); }},
    {"deleteTableColumn", [] { office::officeTableDeleteColumn(gTableObject); }},
};

}  // namespace

void registerEditingCommands() {
    for (const auto& [name, fn] : kEditingCommands) registerCommand(QString::fromUtf8(name), fn);
    registerInsertPictureWindow();
    registerExportCommands();
}

}  // namespace yz::notebook
