#pragma once
// A QTextDocument that resolves pictures only from its own ResourceStore.
// Qt's default would read a local file (or qrc) named by an <img src>; a
// document that came back from a backup must never be able to do that.

#include "office/model.h"

#include <QSet>
#include <QTextDocument>

namespace yz::office {

// Anchor that marks a page-number field; drawn as the number of its page.
inline constexpr const char *kPageFieldHref = "yzfield:page";

class OfficeTextDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit OfficeTextDocument(ResourceStorePtr store, QObject *parent = nullptr);
    const ResourceStorePtr &store() const { return store_; }

    // Copy of the content onto a fresh document sharing the same pictures.
    OfficeTextDocument *cloneContent(QObject *parent = nullptr) const;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    ResourceStorePtr store_;
};

// Fixed fonts and options every document gets, so toHtml() is machine independent.
void configureDocument(QTextDocument *doc);

// Picture names the document refers to.
QSet<QString> referencedPictures(const QTextDocument *doc);
// Picture names that are not resources of the store.
bool allPicturesKnown(const QTextDocument *doc, const ResourceStore &store);
// Drops every picture whose name is not a resource of the store (pasted HTML).
void dropForeignPictures(QTextDocument *doc, const ResourceStore &store);
// Replaces the text of page-number fields with the given number.
void fillPageFields(QTextDocument *doc, int pageNumber);

}  // namespace yz::office
