#pragma once
// The office-document unit: hosts one word-processor document and, when it
// has a view, the editor that shows it.
//
// Choices the callers leave open:
// - Byte image: see codec.h. A unit without a document has the empty image;
//   a new document has a small non-empty one.
// - An image reads back byte for byte until the document is edited (also a
//   foreign or damaged image, which loads as a blank document and reports
//   failure); an edit gives the canonical image, and undoing every edit
//   gives the loaded bytes again.
// - Background mode 1 tiles the picture, 2 stretches it; an all-white picture
//   (the shipped blank one) or an unreadable file removes the background.
// - Table insert position 2 = after the cursor's row/column, 1 = before.
// - Page count = sheets of the body on the current page set-up; page export
//   scale is in percent of 96 dpi; gaps=false stacks the pages without gaps.

#include "office/editor.h"
#include "office/layout_cost.h"
#include "office/model.h"
#include "office/services.h"
#include "office/text_document.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <functional>
#include <memory>

class QMimeData;
class QPrinter;
class QTextTable;
class QWidget;

namespace yz::office {

struct DocumentParts;

enum class DialogRole { InsertObject = 1, Watermark = 2, InsertPicture = 3, InsertTable = 4 };

class OfficeUnit : public QObject {
    Q_OBJECT
public:
    // withView = false: a unit that only keeps a document (the hidden copy).
    explicit OfficeUnit(bool withView = true, QWidget* viewParent = nullptr);
    ~OfficeUnit() override;

    OfficeEditor* view() const { return view_; }
    bool hasDocument() const { return has_; }

    // Byte image.
    QByteArray documentBytes() const;
    bool loadDocumentBytes(const QByteArray& bytes);
    void newDocument();
    void closeDocument();
    // Canonical image of the current content, ignoring the loaded bytes.
    QByteArray canonicalBytes() const;

    // At the cursor.
    void undo();
    void insertTime();
    void insertPageNumber();
    void symbolDialog();
    void insertText(const QString& text);
    void selectAll();
    void copy();
    void cut();
    void paste();

    void print(bool withDialog);
    // Prints with `text` put in at the cursor (after a selection, never over it), on a copy of
    // the document: the document, its undo steps, the cursor and the view stay as they were,
    // whatever the print dialog answers.
    void printWithTextAtCursor(const QString& text, bool withDialog);
    void printPreview();
    // Prints every page (or the printer's chosen range); false when the
    // printer could not be opened.
    bool printTo(QPrinter& printer) const;

    // Document.
    void insertHeader();
    void insertFooter();
    void deleteHeader();
    void deleteFooter();
    void pageSetupDialog();
    bool setBackgroundPicture(const QString& path, int mode);
    int pageCount() const;
    bool savePagesAsPicture(const QString& path, int pages, int scalePercent, bool gaps) const;

    // Selection.
    void showDialog(DialogRole role);
    bool insertPictureFile(int left, int top, int right, int bottom, const QString& path);
    bool insertPictureBytes(const QByteArray& bytes, QSize bound = {});
    bool insertTable(const TableSpec& spec);
    // Embeds any file as inert data shown as a glyph with its name.
    bool insertAttachment(const QString& path);
    // The embedded file at the cursor: its anchor, or "" when there is none.
    QString attachmentAtCursor() const;
    bool saveAttachment(const QString& href, const QString& path) const;
    void saveAttachmentAtCursor();

    // Table at the cursor; all no-ops outside a table.
    bool tableMergeCells();
    bool tableSplitCell();
    bool tableInsertRow(int where);
    bool tableInsertColumn(int where);
    bool tableDeleteRow();
    bool tableDeleteColumn();
    void tableProperties();
    // Tab in a table, as word processors have it: the next cell (after the last one a new row,
    // in its first cell), or with `forward` false the cell before (none before the first).
    // False outside a table, where Tab is a tab character.
    bool tableTab(bool forward);

    // Parts of the document (setters count as edits when they change something).
    OfficeTextDocument* body() const { return body_.get(); }
    const PageSetup& pageSetup() const { return page_; }
    void setPageSetup(const PageSetup& page);
    const QString& headerHtml() const { return header_; }
    const QString& footerHtml() const { return footer_; }
    void setHeaderHtml(const QString& html);
    void setFooterHtml(const QString& html);
    const Watermark& watermark() const { return watermark_; }
    bool setWatermark(const WatermarkChoice& choice);
    const Background& background() const { return background_; }
    const ResourceStorePtr& store() const { return store_; }
    DocumentParts parts() const;

    QTextCursor textCursor() const;
    void setTextCursor(const QTextCursor& c);
    QMimeData* mimeForSelection() const;
    // Paste or drop: pictures are embedded, nothing outside the data is read
    // except local picture files the user dropped.
    void insertMime(const QMimeData* source);
    bool canInsertMime(const QMimeData* source) const;

    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    void setReadOnly(bool ro);

signals:
    void documentReplaced();

private:
    void install(std::unique_ptr<OfficeTextDocument> doc, ResourceStorePtr store);
    // A blank document with default page, no header, footer, watermark or background.
    void resetToBlank(bool hasDocument);
    void touch()
    {
        ++revision_;
        canonicalValid_ = false;
    }
    // The parts beside the body (page, header, footer, watermark, background) change through
    // the body's undo stack, so one undo takes back the last change of any part, in order.
    struct PartsState {
        PageSetup page;
        QString header, footer;
        Watermark watermark;
        Background background;
        quint64 revision = 0;
    };
    friend class PartsUndoItem;
    PartsState partsState() const;
    void restoreParts(const PartsState& state);
    // Call after a part changed: records the step from `before` to the state now.
    void recordPartsChange(const PartsState& before);
    // Header or footer as a dialog gives it: cleaned, and recorded when it changed.
    void setBandHtml(QString& band, const QString& html);
    // The table at the cursor (left in `c`) when the document may be edited; null otherwise.
    QTextTable* editableTable(QTextCursor& c) const;
    // Deletes the rows (or columns) the cursor's cells cover.
    bool removeCoveredCells(bool rows);
    // Whether the body stays within the reader's layout budget with `more` added (layout_cost.h):
    // tables, rows, columns and pastes that would pass it are declined.
    bool affordable(const LayoutCost& more) const;
    // What typing or pasting `text` at `c` adds.
    static LayoutCost textCost(const QTextCursor& c, const QString& text);
    // Whether the document's pictures stay within the reader's budget (pictures.h) with the
    // parts changed by `change` and the pictures of `more` added: pictures, pastes, watermarks,
    // backgrounds and page set-ups that would pass it are declined.
    bool picturesFit(const std::function<void(DocumentParts&)>& change, const QTextDocument* more = nullptr) const;
    void applyViewState();
    // Breaks lines at words, or anywhere where long words would make that costly (line_breaks.h).
    void applyLineBreaking();
    QWidget* dialogParent() const;
    QSize pictureBound() const;

    QPointer<OfficeEditor> view_;
    bool has_ = true;
    bool readOnly_ = false;
    ResourceStorePtr store_;
    std::unique_ptr<OfficeTextDocument> body_;
    PageSetup page_;
    QString header_, footer_;
    Watermark watermark_;
    Background background_;
    QByteArray loadedBytes_;
    qint64 longWordWork_ = 0;
    quint64 revision_ = 0, revisionAtLoad_ = 0;
    // The last canonical image, until the body or another part changes.
    mutable QByteArray canonical_;
    mutable bool canonicalValid_ = false;
    mutable int canonicalBodyRevision_ = -1;
    QTextCursor cursor_;
    std::function<QDateTime()> now_;
};

} // namespace yz::office
