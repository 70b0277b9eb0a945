#pragma once
// The component's own dialogs as small self-contained forms, each a
// top-level window run modally (object names: OfficeTableDialog,
// OfficeTablePropertiesDialog, OfficeWatermarkDialog, OfficePictureDialog,
// OfficeOleDialog, OfficePageSetupDialog, OfficeSymbolDialog,
// OfficeHeaderDialog, OfficeFooterDialog). Buttons "确定" and "取消";
// closing the window cancels.

#include "office/services.h"

#include <QWidget>

class QEventLoop;

namespace yz::office {

std::shared_ptr<OfficeDialogs> makeFormDialogs();

// Base of the forms: a parentless window with 确定/取消 that runs its own loop.
class ModalForm : public QWidget {
    Q_OBJECT
public:
    ModalForm(const QString& objectName, const QString& caption, QWidget* owner);
    bool exec();
    QWidget* body() const { return body_; }
public slots:
    void accept();
    void reject();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* body_;
    QEventLoop* loop_ = nullptr;
    bool accepted_ = false;
};

// The symbols offered by the symbol dialog.
QStringList officeSymbols();

} // namespace yz::office
