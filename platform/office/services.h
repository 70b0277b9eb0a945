#pragma once
// Seams for everything the component asks the user through a window: its
// own dialogs and the print dialog / preview. The real forms live in
// forms.cpp; tests install fakes that answer without a window.

#include "office/model.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace yz::office {

struct TableSpec {
    int rows = 2; // 1..100
    int columns = 2; // 1..63
    int border = 1; // pixels, 0..10
    int padding = 4;
    int widthPercent = 100;
};

// Watermark as chosen: for a picture watermark `picturePath` names the file
// to embed (empty = keep the current picture).
struct WatermarkChoice {
    Watermark mark;
    QString picturePath;
};

class OfficeDialogs {
public:
    virtual ~OfficeDialogs() = default;
    virtual std::optional<TableSpec> insertTable(QWidget* parent) = 0;
    virtual std::optional<TableSpec> tableProperties(QWidget* parent, const TableSpec& current) = 0;
    virtual std::optional<WatermarkChoice> watermark(QWidget* parent, const Watermark& current) = 0;
    virtual std::optional<QString> insertPicture(QWidget* parent) = 0; // picture file
    virtual std::optional<QString> insertObject(QWidget* parent) = 0; // any file, embedded inert
    virtual std::optional<PageSetup> pageSetup(QWidget* parent, const PageSetup& current) = 0;
    virtual std::optional<QString> symbol(QWidget* parent) = 0;
    // Header or footer as rich text; "" removes it.
    virtual std::optional<QString> headerFooter(QWidget* parent, bool footer, const QString& html) = 0;
    virtual std::optional<QFont> font(QWidget* parent, const QFont& current) = 0;
    virtual std::optional<QColor> color(QWidget* parent, const QColor& current) = 0;
    // Where to save an embedded file.
    virtual std::optional<QString> saveAttachment(QWidget* parent, const QString& suggestedName) = 0;
};

class PrintService {
public:
    virtual ~PrintService() = default;
    // Print dialog; true = print with the printer's settings as chosen.
    virtual bool askPrinter(QPrinter& printer, QWidget* parent) = 0;
    // Modal preview that paints through `paint`.
    virtual void preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) = 0;
};

OfficeDialogs& officeDialogs();
void setOfficeDialogs(std::shared_ptr<OfficeDialogs> dialogs); // nullptr = the real forms
PrintService& printService();
void setPrintService(std::shared_ptr<PrintService> service); // nullptr = Qt Print Support

} // namespace yz::office
