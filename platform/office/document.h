#pragma once
// The office-document component as the notebook calls it: one function per
// operation, on a unit or on one of its three handles. A null unit (a window
// that is gone) makes every call a harmless no-op.

#include "office/objects.h"
#include "office/unit.h"

namespace yz::office {

inline QByteArray officeGetDocumentBytes(OfficeUnit* u)
{
    return u ? u->documentBytes() : QByteArray();
}
inline bool officeLoadDocumentBytes(OfficeUnit* u, const QByteArray& image)
{
    return u && u->loadDocumentBytes(image);
}
inline void officeNewDocument(OfficeUnit* u)
{
    if (u)
        u->newDocument();
}
inline void officeCloseDocument(OfficeUnit* u)
{
    if (u)
        u->closeDocument();
}

inline OfficeDocument officeGetDocumentObject(OfficeUnit* u)
{
    return OfficeDocument(u);
}
inline OfficeSelection officeGetSelectionObject(OfficeUnit* u)
{
    return OfficeSelection(u);
}
inline OfficeTable officeGetTableObject(OfficeUnit* u)
{
    return OfficeTable(u);
}

inline void officeUndo(OfficeUnit* u)
{
    if (u)
        u->undo();
}
inline void officeInsertTime(OfficeUnit* u)
{
    if (u)
        u->insertTime();
}
inline void officeInsertPageNumber(OfficeUnit* u)
{
    if (u)
        u->insertPageNumber();
}
inline void officeSymbolDialog(OfficeUnit* u)
{
    if (u)
        u->symbolDialog();
}
// The first two arguments of the original call (position omitted, 1 = as text)
// select the only form used: plain text at the cursor.
inline void officeInsertText(OfficeUnit* u, const QString& text)
{
    if (u)
        u->insertText(text);
}
inline void officeSelectAll(OfficeUnit* u)
{
    if (u)
        u->selectAll();
}
inline void officeCopy(OfficeUnit* u)
{
    if (u)
        u->copy();
}
inline void officePrint(OfficeUnit* u, bool withDialog)
{
    if (u)
        u->print(withDialog);
}
// Printing with text put in at the cursor for the print only; the document stays as it was.
inline void officePrintWithTextAtCursor(OfficeUnit* u, const QString& text, bool withDialog)
{
    if (u)
        u->printWithTextAtCursor(text, withDialog);
}
inline void officePrintPreview(OfficeUnit* u)
{
    if (u)
        u->printPreview();
}

inline void officeInsertHeader(OfficeDocument& d)
{
    d.insertHeader();
}
inline void officeInsertFooter(OfficeDocument& d)
{
    d.insertFooter();
}
inline void officeDeleteHeader(OfficeDocument& d)
{
    d.deleteHeader();
}
inline void officeDeleteFooter(OfficeDocument& d)
{
    d.deleteFooter();
}
inline void officePageSetupDialog(OfficeDocument& d)
{
    d.pageSetupDialog();
}
inline bool officeSetBackgroundPicture(OfficeDocument& d, const QString& path, int mode)
{
    return d.setBackgroundPicture(path, mode);
}
inline int officeGetPageCount(const OfficeDocument& d)
{
    return d.pageCount();
}
inline bool officeSavePagesAsPicture(const OfficeDocument& d, const QString& path, int pages, int scale, bool gaps)
{
    return d.savePagesAsPicture(path, pages, scale, gaps);
}

inline void officeShowDialog(OfficeSelection& s, DialogRole role)
{
    s.showDialog(role);
}
inline bool officeInsertPictureFile(OfficeSelection& s, int l, int t, int r, int b, const QString& path)
{
    return s.insertPictureFile(l, t, r, b, path);
}

inline bool officeTableMergeCells(OfficeTable& t)
{
    return t.mergeCells();
}
inline bool officeTableInsertRow(OfficeTable& t, int where)
{
    return t.insertRow(where);
}
inline bool officeTableInsertColumn(OfficeTable& t, int where)
{
    return t.insertColumn(where);
}
inline bool officeTableDeleteRow(OfficeTable& t)
{
    return t.deleteRow();
}
inline bool officeTableDeleteColumn(OfficeTable& t)
{
    return t.deleteColumn();
}

} // namespace yz::office
