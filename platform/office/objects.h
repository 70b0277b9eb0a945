#pragma once
// Handles fetched once from an editor unit. They hold the unit, never its
// document: new, load and close replace the document underneath them, and a
// handle on a unit that is gone does nothing.

#include "office/unit.h"

#include <QPointer>

namespace yz::office {

class OfficeDocument {
public:
    OfficeDocument() = default;
    explicit OfficeDocument(OfficeUnit* unit) : unit_(unit) { }
    OfficeUnit* unit() const { return unit_; }

    void insertHeader()
    {
        if (unit_)
            unit_->insertHeader();
    }
    void insertFooter()
    {
        if (unit_)
            unit_->insertFooter();
    }
    void deleteHeader()
    {
        if (unit_)
            unit_->deleteHeader();
    }
    void deleteFooter()
    {
        if (unit_)
            unit_->deleteFooter();
    }
    void pageSetupDialog()
    {
        if (unit_)
            unit_->pageSetupDialog();
    }
    bool setBackgroundPicture(const QString& path, int mode)
    {
        return unit_ && unit_->setBackgroundPicture(path, mode);
    }
    int pageCount() const { return unit_ ? unit_->pageCount() : 0; }
    bool savePagesAsPicture(const QString& path, int pages, int scale, bool gaps) const
    {
        return unit_ && unit_->savePagesAsPicture(path, pages, scale, gaps);
    }

private:
    QPointer<OfficeUnit> unit_;
};

class OfficeSelection {
public:
    OfficeSelection() = default;
    explicit OfficeSelection(OfficeUnit* unit) : unit_(unit) { }
    OfficeUnit* unit() const { return unit_; }

    void showDialog(DialogRole role)
    {
        if (unit_)
            unit_->showDialog(role);
    }
    bool insertPictureFile(int l, int t, int r, int b, const QString& path)
    {
        return unit_ && unit_->insertPictureFile(l, t, r, b, path);
    }

private:
    QPointer<OfficeUnit> unit_;
};

class OfficeTable {
public:
    OfficeTable() = default;
    explicit OfficeTable(OfficeUnit* unit) : unit_(unit) { }
    OfficeUnit* unit() const { return unit_; }

    bool mergeCells() { return unit_ && unit_->tableMergeCells(); }
    bool insertRow(int where) { return unit_ && unit_->tableInsertRow(where); }
    bool insertColumn(int where) { return unit_ && unit_->tableInsertColumn(where); }
    bool deleteRow() { return unit_ && unit_->tableDeleteRow(); }
    bool deleteColumn() { return unit_ && unit_->tableDeleteColumn(); }

private:
    QPointer<OfficeUnit> unit_;
};

} // namespace yz::office
