#pragma once
// The editing view of an office unit.

#include "office/model.h"

#include <QPointer>
#include <QTextEdit>

class QMenu;

namespace yz::office {

class OfficeUnit;

class OfficeEditor : public QTextEdit {
    Q_OBJECT
public:
    OfficeEditor(OfficeUnit* unit, QWidget* parent = nullptr);
    OfficeUnit* unit() const { return unit_; }

    // The right-click menu for the cursor's place (caller owns it).
    QMenu* createContextMenu();
    void showBackground(const QImage& picture, bool stretch);
    // The document's watermark, drawn pale behind the text of the view; `picture` at its size on
    // the page.
    void showWatermark(const Watermark& mark, const QImage& picture);

    // Formatting commands of the context menu, also used by tests.
    void chooseFont();
    void chooseColor();
    void setAlignment(Qt::Alignment a);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QPointer<OfficeUnit> unit_;
    Watermark watermark_;
    QImage watermarkPicture_;
};

} // namespace yz::office
