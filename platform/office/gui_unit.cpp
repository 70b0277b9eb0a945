#include "office/gui_unit.h"

#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "office/forms.h"

#include <QColorDialog>
#include <QListWidget>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace yz::office {

using namespace yz::gui;

OfficeGuiUnit::OfficeGuiUnit(Window &window, const UnitSpec &spec) : Unit(window, spec) {
    // A unit hidden by its layout (the last-saved copy) only keeps a document.
    unit_ = std::make_unique<OfficeUnit>(spec.props.value(QStringLiteral("visible"), true).toBool());
    unit_->setClock([] { return Runtime::active() ? yz::gui::now() : QDateTime::currentDateTime(); });
    if (unit_->view()) setWidget(unit_->view());
    setReadOnly(spec.props.value(QStringLiteral("readOnly")).toBool());
}

OfficeGuiUnit::~OfficeGuiUnit() = default;

void OfficeGuiUnit::setReadOnly(bool ro) {
    readOnly_ = ro;
    unit_->setReadOnly(ro);
}

OfficeUnit *officeUnit(Window &window, const QString &unitName) {
    auto *u = window.unitAs<OfficeGuiUnit>(unitName);
    return u ? u->office() : nullptr;
}

namespace {

// ---- layouts ------------------------------------------------------------------

UnitSpec label(const QString &name, int l, int t, int w, const QString &caption) {
    return unitSpec(name, unit_types::Label, l, t, w, 20, caption);
}

UnitSpec number(const QString &name, int l, int t, int w = 80) {
    return unitSpec(name, unit_types::EditBox, l, t, w, 22, {}, {{QStringLiteral("entry"), QStringLiteral("wholeNumber")}});
}

UnitSpec decimal(const QString &name, int l, int t, int w = 80) {
    return unitSpec(name, unit_types::EditBox, l, t, w, 22, {}, {{QStringLiteral("entry"), QStringLiteral("decimalText")}});
}

void okCancel(WindowSpec &s) {
    s.units.push_back(unitSpec(QStringLiteral("确定按钮"), unit_types::Button, s.width - 180, s.height - 36, 80, 26, QStringLiteral("确定")));
    s.units.push_back(unitSpec(QStringLiteral("取消按钮"), unit_types::Button, s.width - 92, s.height - 36, 80, 26, QStringLiteral("取消")));
}

WindowSpec windowSpec(const QString &name, const QString &caption, int w, int h) {
    WindowSpec s;
    s.name = name;
    s.caption = caption;
    s.left = 120;
    s.top = 120;
    s.width = w;
    s.height = h;
    s.fixedSize = true;
    return s;
}

WindowSpec tableSpec(const QString &name, const QString &caption) {
    WindowSpec s = windowSpec(name, caption, 300, 230);
    const QString labels[] = {QStringLiteral("行数:"), QStringLiteral("列数:"), QStringLiteral("边框:"),
                              QStringLiteral("单元格边距:"), QStringLiteral("宽度(%):")};
    const QString boxes[] = {QStringLiteral("行数框"), QStringLiteral("列数框"), QStringLiteral("边框框"),
                             QStringLiteral("边距框"), QStringLiteral("宽度框")};
    for (int i = 0; i < 5; ++i) {
        s.units.push_back(label(QStringLiteral("标签%1").arg(i + 1), 16, 16 + i * 32, 100, labels[i]));
        s.units.push_back(number(boxes[i], 130, 14 + i * 32));
    }
    okCancel(s);
    return s;
}

WindowSpec watermarkSpec() {
    WindowSpec s = windowSpec(QStringLiteral("OfficeWatermarkDialog"), QStringLiteral("水印"), 420, 330);
    s.units.push_back(unitSpec(QStringLiteral("无水印"), unit_types::Radio, 16, 12, 120, 22, QStringLiteral("无水印")));
    s.units.push_back(unitSpec(QStringLiteral("文字水印"), unit_types::Radio, 16, 40, 120, 22, QStringLiteral("文字水印")));
    s.units.push_back(label(QStringLiteral("标签1"), 36, 70, 60, QStringLiteral("文字:")));
    s.units.push_back(unitSpec(QStringLiteral("文字框"), unit_types::EditBox, 100, 68, 300, 22));
    s.units.push_back(label(QStringLiteral("标签2"), 36, 100, 60, QStringLiteral("字号:")));
    s.units.push_back(number(QStringLiteral("字号框"), 100, 98, 60));
    s.units.push_back(unitSpec(QStringLiteral("颜色按钮"), unit_types::Button, 180, 96, 80, 26, QStringLiteral("颜色...")));
    s.units.push_back(label(QStringLiteral("标签3"), 36, 130, 60, QStringLiteral("版式:")));
    s.units.push_back(unitSpec(QStringLiteral("版式框"), unit_types::ComboBox, 100, 128, 100, 24, {},
                               {{QStringLiteral("items"), QStringList{QStringLiteral("斜式"), QStringLiteral("水平")}},
                                {QStringLiteral("selection"), 0}}));
    s.units.push_back(unitSpec(QStringLiteral("半透明"), unit_types::CheckBox, 220, 130, 100, 22, QStringLiteral("半透明")));
    s.units.push_back(unitSpec(QStringLiteral("图片水印"), unit_types::Radio, 16, 166, 120, 22, QStringLiteral("图片水印")));
    s.units.push_back(unitSpec(QStringLiteral("图片框"), unit_types::EditBox, 36, 194, 270, 22));
    s.units.push_back(unitSpec(QStringLiteral("浏览按钮"), unit_types::Button, 316, 192, 90, 26, QStringLiteral("选择图片...")));
    s.units.push_back(label(QStringLiteral("标签4"), 36, 228, 60, QStringLiteral("缩放(%):")));
    s.units.push_back(number(QStringLiteral("缩放框"), 100, 226, 60));
    s.units.push_back(unitSpec(QStringLiteral("冲蚀"), unit_types::CheckBox, 180, 228, 100, 22, QStringLiteral("冲蚀")));
    okCancel(s);
    return s;
}

const Paper kPapers[] = {Paper::A3, Paper::A4, Paper::A5, Paper::B5, Paper::Letter, Paper::K16, Paper::K32};

WindowSpec pageSetupSpec() {
    WindowSpec s = windowSpec(QStringLiteral("OfficePageSetupDialog"), QStringLiteral("页面设置"), 360, 360);
    QStringList papers;
    for (Paper p : kPapers) papers << PageSetup::paperName(p);
    s.units.push_back(label(QStringLiteral("标签1"), 16, 16, 80, QStringLiteral("纸张:")));
    s.units.push_back(unitSpec(QStringLiteral("纸张框"), unit_types::ComboBox, 130, 14, 120, 24, {},
                               {{QStringLiteral("items"), papers}, {QStringLiteral("selection"), 1}}));
    s.units.push_back(unitSpec(QStringLiteral("纵向"), unit_types::Radio, 130, 46, 70, 22, QStringLiteral("纵向")));
    s.units.push_back(unitSpec(QStringLiteral("横向"), unit_types::Radio, 210, 46, 70, 22, QStringLiteral("横向")));
    const QString labels[] = {QStringLiteral("左边距(毫米):"), QStringLiteral("上边距(毫米):"), QStringLiteral("右边距(毫米):"),
                              QStringLiteral("下边距(毫米):"), QStringLiteral("页眉距边界:"), QStringLiteral("页脚距边界:")};
    const QString boxes[] = {QStringLiteral("左边距框"), QStringLiteral("上边距框"), QStringLiteral("右边距框"),
                             QStringLiteral("下边距框"), QStringLiteral("页眉距框"), QStringLiteral("页脚距框")};
    for (int i = 0; i < 6; ++i) {
        s.units.push_back(label(QStringLiteral("标签%1").arg(i + 2), 16, 80 + i * 30, 110, labels[i]));
        s.units.push_back(decimal(boxes[i], 130, 78 + i * 30));
    }
    s.units.push_back(label(QStringLiteral("提示标签"), 16, 262, 320, QString()));
    okCancel(s);
    return s;
}

WindowSpec symbolSpec() {
    WindowSpec s = windowSpec(QStringLiteral("OfficeSymbolDialog"), QStringLiteral("特殊符号"), 360, 320);
    s.units.push_back(unitSpec(QStringLiteral("符号列表"), unit_types::ListBox, 12, 12, 336, 256, {},
                               {{QStringLiteral("items"), officeSymbols()}, {QStringLiteral("selection"), 0}}));
    okCancel(s);
    return s;
}

WindowSpec bandSpec(bool footer) {
    WindowSpec s = windowSpec(footer ? QStringLiteral("OfficeFooterDialog") : QStringLiteral("OfficeHeaderDialog"),
                              footer ? QStringLiteral("页脚") : QStringLiteral("页眉"), 600, 240);
    s.units.push_back(unitSpec(QStringLiteral("左对齐按钮"), unit_types::Button, 12, 10, 70, 26, QStringLiteral("左对齐")));
    s.units.push_back(unitSpec(QStringLiteral("居中按钮"), unit_types::Button, 88, 10, 70, 26, QStringLiteral("居中")));
    s.units.push_back(unitSpec(QStringLiteral("右对齐按钮"), unit_types::Button, 164, 10, 70, 26, QStringLiteral("右对齐")));
    s.units.push_back(unitSpec(QStringLiteral("页码按钮"), unit_types::Button, 240, 10, 70, 26, QStringLiteral("页码")));
    // As wide as an A4 body, so lines break here as they will on the page.
    s.units.push_back(unitSpec(QStringLiteral("编辑区"), kOfficeUnitType, 12, 44, 576, 150));
    okCancel(s);
    return s;
}

// ---- the exchange between a dialog call and its window -------------------------

// The request a dialog window opens with and the answer it leaves when 确定
// closes it. One dialog is open at a time (they are modal).
struct Exchange {
    TableSpec table;
    Watermark watermark;
    PageSetup page;
    QString bandHtml;
    bool accepted = false;
    std::optional<TableSpec> tableOut;
    std::optional<WatermarkChoice> watermarkOut;
    std::optional<PageSetup> pageOut;
    std::optional<QString> textOut;
};

Exchange &exchange() {
    static Exchange e;
    return e;
}

int numberOf(Window &w, const QString &unit, int lo, int hi, int fallback) {
    bool ok = false;
    const int v = w.unit(unit).text().trimmed().toInt(&ok);
    return ok ? std::clamp(v, lo, hi) : fallback;
}

qint32 mmOf(Window &w, const QString &unit, qint32 fallback) {
    bool ok = false;
    const double v = w.unit(unit).text().trimmed().toDouble(&ok);
    return ok && v >= 0 && v <= 1000 ? qint32(qRound(v * 100)) : fallback;
}

QString mmText(qint32 v) { return QString::number(v / 100.0, 'f', v % 10 ? 2 : (v % 100 ? 1 : 0)); }

void bindCancel(Window &w) {
    w.on(QStringLiteral("取消按钮"), Event::Clicked, [&w] { destroyWindow(w); });
}

void bindTable(Window &w, bool properties) {
    w.on(Event::Created, [&w, properties] {
        const TableSpec &t = exchange().table;
        w.unit(QStringLiteral("行数框")).setText(QString::number(t.rows));
        w.unit(QStringLiteral("列数框")).setText(QString::number(t.columns));
        w.unit(QStringLiteral("边框框")).setText(QString::number(t.border));
        w.unit(QStringLiteral("边距框")).setText(QString::number(t.padding));
        w.unit(QStringLiteral("宽度框")).setText(QString::number(t.widthPercent));
        w.unit(QStringLiteral("行数框")).setEnabled(!properties);
        w.unit(QStringLiteral("列数框")).setEnabled(!properties);
    });
    w.on(QStringLiteral("确定按钮"), Event::Clicked, [&w] {
        const TableSpec &t = exchange().table;
        exchange().tableOut = TableSpec{numberOf(w, QStringLiteral("行数框"), 1, 100, t.rows),
                                        numberOf(w, QStringLiteral("列数框"), 1, 63, t.columns),
                                        numberOf(w, QStringLiteral("边框框"), 0, 10, t.border),
                                        numberOf(w, QStringLiteral("边距框"), 0, 50, t.padding),
                                        numberOf(w, QStringLiteral("宽度框"), 10, 100, t.widthPercent)};
        destroyWindow(w);
    });
    bindCancel(w);
}

void bindWatermark(Window &w) {
    auto color = std::make_shared<QRgb>(exchange().watermark.color);
    w.on(Event::Created, [&w, color] {
        const Watermark &m = exchange().watermark;
        *color = m.color;
        w.unit(m.kind == Watermark::Text ? QStringLiteral("文字水印")
               : m.kind == Watermark::Picture ? QStringLiteral("图片水印")
                                              : QStringLiteral("无水印"))
            .setChecked(true);
        w.unit(QStringLiteral("文字框")).setText(m.text.isEmpty() ? QStringLiteral("保密") : m.text);
        w.unit(QStringLiteral("字号框")).setText(QString::number(m.sizePt));
        w.unit(QStringLiteral("版式框")).setSelection(m.angle == 0 ? 1 : 0);
        w.unit(QStringLiteral("半透明")).setChecked(m.opacity < 100);
        w.unit(QStringLiteral("缩放框")).setText(QString::number(m.scale));
        w.unit(QStringLiteral("冲蚀")).setChecked(m.washout);
    });
    w.on(QStringLiteral("颜色按钮"), Event::Clicked, [&w, color] {
        const QColor c = QColorDialog::getColor(QColor::fromRgba(*color), w.widget(), QStringLiteral("颜色"),
                                                QColorDialog::DontUseNativeDialog);
        if (c.isValid()) *color = c.rgba();
    });
    w.on(QStringLiteral("浏览按钮"), Event::Clicked, [&w] {
        FileDialogRequest r;
        r.kind = DialogKind::Open;
        r.title = QStringLiteral("选择图片");
        r.filter = QStringLiteral("图片文件|*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.ico;*.cur");
        if (auto paths = services().fileDialog->show(r); paths && !paths->isEmpty()) {
            w.unit(QStringLiteral("图片框")).setText(paths->first());
            w.unit(QStringLiteral("图片水印")).setChecked(true);
        }
    });
    w.on(QStringLiteral("确定按钮"), Event::Clicked, [&w, color] {
        WatermarkChoice c;
        c.mark = exchange().watermark;
        if (w.unit(QStringLiteral("文字水印")).checked()) {
            c.mark.kind = Watermark::Text;
            c.mark.text = w.unit(QStringLiteral("文字框")).text();
            c.mark.sizePt = quint16(numberOf(w, QStringLiteral("字号框"), 8, 200, c.mark.sizePt));
            c.mark.color = *color;
            c.mark.angle = w.unit(QStringLiteral("版式框")).selection() == 1 ? 0 : -45;
            c.mark.opacity = w.unit(QStringLiteral("半透明")).checked() ? 40 : 100;
        } else if (w.unit(QStringLiteral("图片水印")).checked()) {
            c.mark.kind = Watermark::Picture;
            c.mark.scale = quint16(numberOf(w, QStringLiteral("缩放框"), 10, 500, c.mark.scale));
            c.mark.washout = w.unit(QStringLiteral("冲蚀")).checked();
            c.picturePath = w.unit(QStringLiteral("图片框")).text();
        } else {
            c.mark = Watermark{};
        }
        exchange().watermarkOut = c;
        destroyWindow(w);
    });
    bindCancel(w);
}

void bindPageSetup(Window &w) {
    const QString boxes[] = {QStringLiteral("左边距框"), QStringLiteral("上边距框"), QStringLiteral("右边距框"),
                             QStringLiteral("下边距框"), QStringLiteral("页眉距框"), QStringLiteral("页脚距框")};
    w.on(Event::Created, [&w, boxes] {
        const PageSetup &p = exchange().page;
        for (int i = 0; i < 7; ++i)
            if (kPapers[i] == p.paper) w.unit(QStringLiteral("纸张框")).setSelection(i);
        w.unit(p.landscape ? QStringLiteral("横向") : QStringLiteral("纵向")).setChecked(true);
        const qint32 values[] = {p.marginLeft, p.marginTop, p.marginRight, p.marginBottom, p.headerDistance, p.footerDistance};
        for (int i = 0; i < 6; ++i) w.unit(boxes[i]).setText(mmText(values[i]));
    });
    w.on(QStringLiteral("确定按钮"), Event::Clicked, [&w, boxes] {
        const PageSetup &cur = exchange().page;
        const int sel = w.unit(QStringLiteral("纸张框")).selection();
        PageSetup p = sel >= 0 && sel < 7 ? PageSetup::forPaper(kPapers[sel], w.unit(QStringLiteral("横向")).checked()) : cur;
        p.landscape = w.unit(QStringLiteral("横向")).checked();
        p.marginLeft = mmOf(w, boxes[0], cur.marginLeft);
        p.marginTop = mmOf(w, boxes[1], cur.marginTop);
        p.marginRight = mmOf(w, boxes[2], cur.marginRight);
        p.marginBottom = mmOf(w, boxes[3], cur.marginBottom);
        p.headerDistance = mmOf(w, boxes[4], cur.headerDistance);
        p.footerDistance = mmOf(w, boxes[5], cur.footerDistance);
        if (!p.valid()) {
            w.unit(QStringLiteral("提示标签")).setCaption(QStringLiteral("边距过大，正文区域太小"));
            return;
        }
        exchange().pageOut = p;
        destroyWindow(w);
    });
    bindCancel(w);
}

void bindSymbol(Window &w) {
    w.on(Event::Created, [&w] {
        // Symbols read best as a grid.
        if (auto *list = qobject_cast<QListWidget *>(w.unit(QStringLiteral("符号列表")).widget())) {
            list->setViewMode(QListView::IconMode);
            list->setGridSize(QSize(36, 32));
            list->setMovement(QListView::Static);
            list->setResizeMode(QListView::Adjust);
            list->setWrapping(true);
            list->setFlow(QListView::LeftToRight);
        }
    });
    auto take = [&w] {
        const int i = w.unit(QStringLiteral("符号列表")).selection();
        if (i < 0) return;
        exchange().textOut = w.unit(QStringLiteral("符号列表")).itemText(i);
        destroyWindow(w);
    };
    w.on(QStringLiteral("确定按钮"), Event::Clicked, take);
    w.on(QStringLiteral("符号列表"), Event::DoubleClicked, take);
    bindCancel(w);
}

void bindBand(Window &w) {
    auto editor = [&w] { return officeUnit(w, QStringLiteral("编辑区")); };
    w.on(Event::Created, [editor] {
        OfficeUnit *u = editor();
        if (!u) return;
        // The band is edited as a little document of its own: same fonts,
        // same paste rules, no pictures from outside.
        u->newDocument();
        if (!exchange().bandHtml.isEmpty()) {
            QTextCursor c(u->body());
            c.insertHtml(exchange().bandHtml);
            u->body()->clearUndoRedoStacks();
        }
    });
    auto align = [editor](Qt::Alignment a) {
        if (OfficeUnit *u = editor()) {
            QTextBlockFormat f;
            f.setAlignment(a);
            QTextCursor c = u->textCursor();
            c.mergeBlockFormat(f);
        }
    };
    w.on(QStringLiteral("左对齐按钮"), Event::Clicked, [align] { align(Qt::AlignLeft); });
    w.on(QStringLiteral("居中按钮"), Event::Clicked, [align] { align(Qt::AlignHCenter); });
    w.on(QStringLiteral("右对齐按钮"), Event::Clicked, [align] { align(Qt::AlignRight); });
    w.on(QStringLiteral("页码按钮"), Event::Clicked, [editor] {
        if (OfficeUnit *u = editor()) u->insertPageNumber();
    });
    w.on(QStringLiteral("确定按钮"), Event::Clicked, [&w, editor] {
        OfficeUnit *u = editor();
        if (u) {
            OfficeTextDocument *doc = u->body();
            // Header and footer carry text and page numbers only.
            dropForeignPictures(doc, ResourceStore{});
            exchange().textOut = doc->toPlainText().trimmed().isEmpty() ? QString() : doc->toHtml();
        }
        destroyWindow(w);
    });
    bindCancel(w);
}

// ---- the component's dialogs on the run time -----------------------------------

class RuntimeDialogs final : public OfficeDialogs {
public:
    RuntimeDialogs() : forms_(makeFormDialogs()) {}

    std::optional<TableSpec> insertTable(QWidget *p) override {
        if (!Runtime::active()) return forms_->insertTable(p);
        return runTable(QStringLiteral("OfficeTableDialog"), TableSpec{});
    }
    std::optional<TableSpec> tableProperties(QWidget *p, const TableSpec &cur) override {
        if (!Runtime::active()) return forms_->tableProperties(p, cur);
        return runTable(QStringLiteral("OfficeTablePropertiesDialog"), cur);
    }
    std::optional<WatermarkChoice> watermark(QWidget *p, const Watermark &cur) override {
        if (!Runtime::active()) return forms_->watermark(p, cur);
        reset();
        exchange().watermark = cur;
        loadWindow(QStringLiteral("OfficeWatermarkDialog"), true);
        return exchange().watermarkOut;
    }
    std::optional<QString> insertPicture(QWidget *p) override {
        if (!Runtime::active()) return forms_->insertPicture(p);
        return openFile(QStringLiteral("插入图片"), QStringLiteral("图片文件|*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.ico;*.cur"));
    }
    std::optional<QString> insertObject(QWidget *p) override {
        if (!Runtime::active()) return forms_->insertObject(p);
        return openFile(QStringLiteral("插入对象"), QStringLiteral("所有文件|*.*"));
    }
    std::optional<PageSetup> pageSetup(QWidget *p, const PageSetup &cur) override {
        if (!Runtime::active()) return forms_->pageSetup(p, cur);
        reset();
        exchange().page = cur;
        loadWindow(QStringLiteral("OfficePageSetupDialog"), true);
        return exchange().pageOut;
    }
    std::optional<QString> symbol(QWidget *p) override {
        if (!Runtime::active()) return forms_->symbol(p);
        reset();
        loadWindow(QStringLiteral("OfficeSymbolDialog"), true);
        return exchange().textOut;
    }
    std::optional<QString> headerFooter(QWidget *p, bool footer, const QString &html) override {
        if (!Runtime::active()) return forms_->headerFooter(p, footer, html);
        reset();
        exchange().bandHtml = html;
        loadWindow(footer ? QStringLiteral("OfficeFooterDialog") : QStringLiteral("OfficeHeaderDialog"), true);
        return exchange().textOut;
    }
    std::optional<QFont> font(QWidget *p, const QFont &cur) override { return forms_->font(p, cur); }
    std::optional<QColor> color(QWidget *p, const QColor &cur) override { return forms_->color(p, cur); }
    std::optional<QString> saveAttachment(QWidget *p, const QString &suggested) override {
        if (!Runtime::active()) return forms_->saveAttachment(p, suggested);
        FileDialogRequest r;
        r.kind = DialogKind::Save;
        r.title = QStringLiteral("另存为");
        r.filter = QStringLiteral("所有文件|*.*");
        r.fileName = suggested;
        auto paths = services().fileDialog->show(r);
        if (!paths || paths->isEmpty()) return std::nullopt;
        return paths->first();
    }

private:
    static void reset() { exchange() = Exchange{}; }
    std::optional<TableSpec> runTable(const QString &name, const TableSpec &cur) {
        reset();
        exchange().table = cur;
        loadWindow(name, true);
        return exchange().tableOut;
    }
    static std::optional<QString> openFile(const QString &title, const QString &filter) {
        FileDialogRequest r;
        r.kind = DialogKind::Open;
        r.title = title;
        r.filter = filter;
        auto paths = services().fileDialog->show(r);
        if (!paths || paths->isEmpty()) return std::nullopt;
        return paths->first();
    }
    std::shared_ptr<OfficeDialogs> forms_;
};

}  // namespace

void registerOfficeComponent() {
    static bool done = false;
    if (done) return;
    done = true;
    registerUnitType(QString::fromLatin1(kOfficeUnitType),
                     [](Window &w, const UnitSpec &s) { return std::make_unique<OfficeGuiUnit>(w, s); });
    registerWindowType(tableSpec(QStringLiteral("OfficeTableDialog"), QStringLiteral("插入表格")),
                       [](Window &w) { bindTable(w, false); });
    registerWindowType(tableSpec(QStringLiteral("OfficeTablePropertiesDialog"), QStringLiteral("表格属性")),
                       [](Window &w) { bindTable(w, true); });
    registerWindowType(watermarkSpec(), bindWatermark);
    registerWindowType(pageSetupSpec(), bindPageSetup);
    registerWindowType(symbolSpec(), bindSymbol);
    registerWindowType(bandSpec(false), bindBand);
    registerWindowType(bandSpec(true), bindBand);
    setOfficeDialogs(std::make_shared<RuntimeDialogs>());
}

}  // namespace yz::office
