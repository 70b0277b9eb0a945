/*
 * Keeps the component's dialogs and print service in two shared slots, each filled on first use
 * with the real forms or a Qt print service unless a setter installed another; a setter given
 * nullptr empties its slot, so the next access builds the default again.
 */
#include "office/services.h"

#include "office/forms.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace yz::office {

namespace {

class QtPrintService final : public PrintService {
public:
    bool askPrinter(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dlg(&printer, parent);
        dlg.setWindowTitle(QStringLiteral("打印"));
        return dlg.exec() == QDialog::Accepted;
    }
    void preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) override
    {
        QPrintPreviewDialog dlg(&printer, parent);
        dlg.setObjectName(QStringLiteral("OfficePrintPreview"));
        dlg.setWindowTitle(QStringLiteral("打印预览"));
        // The lambda holds `paint` by reference, which holds because exec() blocks until the
        // dialog closes.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter* p) { paint(p); });
        dlg.exec();
    }
};

std::shared_ptr<OfficeDialogs>& dialogSlot()
{
    static std::shared_ptr<OfficeDialogs> slot;
    return slot;
}
std::shared_ptr<PrintService>& printSlot()
{
    static std::shared_ptr<PrintService> slot;
    return slot;
}

} // namespace

OfficeDialogs& officeDialogs()
{
    auto& s = dialogSlot();
    if (!s)
        s = makeFormDialogs();
    // The reference stays valid only until a setter replaces this object, when no other owner
    // keeps it.
    return *s;
}
void setOfficeDialogs(std::shared_ptr<OfficeDialogs> dialogs)
{
    dialogSlot() = std::move(dialogs);
}

PrintService& printService()
{
    auto& s = printSlot();
    if (!s)
        s = std::make_shared<QtPrintService>();
    return *s;
}
void setPrintService(std::shared_ptr<PrintService> service)
{
    printSlot() = std::move(service);
}

} // namespace yz::office
