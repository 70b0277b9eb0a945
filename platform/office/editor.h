#pragma once
// The editing view of an office unit.

#include <QPointer>
#include <QTextEdit>

class QMenu;

namespace yz::office {

class OfficeUnit;

class OfficeEditor : public QTextEdit {
    Q_OBJECT
public:
    OfficeEditor(OfficeUnit *unit, QWidget *parent = nullptr);
    OfficeUnit *unit() const { return unit_; }

    // The right-click menu for the cursor's place (caller owns it).
    QMenu *createContextMenu();
    void showBackground(const QImage &picture, bool stretch);

    // Formatting commands of the context menu, also used by tests.
    void chooseFont();
    void chooseColor();
    void setAlignment(Qt::Alignment a);

protected:
    bool event(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QPointer<OfficeUnit> unit_;
};

}  // namespace yz::office
