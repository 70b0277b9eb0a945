#pragma once
// A QTextDocument that resolves pictures only from its own ResourceStore.
// Qt's default would read a local file (or qrc) named by an <img src>; a
// document that came back from a backup must never be able to do that.

#include "office/model.h"

#include <QSet>
#include <QTextCharFormat>
#include <QTextDocument>

class QTextFrame;

namespace yz::office {

// Anchor that marks a page-number field; drawn as the number of its page.
inline constexpr const char* kPageFieldHref = "yzfield:page";

class OfficeTextDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit OfficeTextDocument(ResourceStorePtr store, QObject* parent = nullptr);
    const ResourceStorePtr& store() const { return store_; }

    // Copy of the content onto a fresh document sharing the same pictures.
    OfficeTextDocument* cloneContent(QObject* parent = nullptr) const;

    // The numbers its page-number fields showed when it was last laid out on pages of `page`
    // (empty when it has changed since, or was laid out on other pages).
    QList<int> lastPageNumbers(QSizeF page) const;
    void keepPageNumbers(const QList<int>& numbers, QSizeF page) const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    ResourceStorePtr store_;
    mutable QList<int> pageNumbers_;
    mutable QSizeF pageNumbersPage_;
    mutable int pageNumbersRevision_ = -1;
};

// Fixed fonts and options every document gets, so toHtml() is machine independent.
void configureDocument(QTextDocument* doc);

// Picture names the document refers to.
QSet<QString> referencedPictures(const QTextDocument* doc);
// Pictures and embedded files the document refers to.
QSet<QString> referencedResources(const QTextDocument* doc);
// An embedded file is an anchor "<resource name>#<file name>" around its glyph.
QString attachmentHref(const QString& resource, const QString& fileName);
bool parseAttachmentHref(const QString& href, QString* resource, QString* fileName);
// Picture names that are not resources of the store.
bool allPicturesKnown(const QTextDocument* doc, const ResourceStore& store);
// Qt's table layout time grows steeply with nesting: deeper tables, or
// pictures larger than this, would let one document stall the program. The
// editor never builds a document past these limits, so none it saved is refused.
inline constexpr int kMaxTableDepth = 6;
inline constexpr int kMaxPictureSide = 16384;
// Nesting depth of the table the cursor is in (0 = not in a table).
int tableDepth(const QTextCursor& c);
// Deepest nesting of tables below a frame.
int deepestTable(const QTextFrame* frame);
bool withinLayoutLimits(const QTextDocument* doc);
// Both checks above at once over the document's formats rather than its text:
// for a document just built from a byte image's body, whose formats are all
// ones its text uses, this is as strict and much faster on long texts.
bool formatsAcceptable(const QTextDocument* doc, const ResourceStore& store);
// Brings table, cell and frame spacings into a range Qt's layout can handle
// (some huge values make it loop forever); true when something changed.
bool clampLayoutValues(QTextDocument* doc);

// Drops every picture whose name is not a resource of the store (pasted HTML).
void dropForeignPictures(QTextDocument* doc, const ResourceStore& store);
// Format of a page-number field typed with `base`: looks like the text
// around it, not like a link.
QTextCharFormat pageFieldFormat(const QTextCharFormat& base);
// A page-number field: where it starts and the text it shows.
struct PageField {
    int position;
    QString text;
};
// The page-number fields of a document, in order.
QList<PageField> pageFields(const QTextDocument* doc);
// Puts the numbers in place of the fields' texts (one number for each field, in order) as one
// edit, which a layout takes in one pass.
void setPageFields(QTextDocument* doc, const QList<PageField>& fields, const QList<int>& numbers);
// Replaces the text of page-number fields with the given number.
void fillPageFields(QTextDocument* doc, int pageNumber);

} // namespace yz::office
