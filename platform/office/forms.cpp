#include "office/forms.h"

#include "office/text_document.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

namespace yz::office {

ModalForm::ModalForm(const QString& objectName, const QString& caption, QWidget* owner) : QWidget(nullptr)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    if (owner)
        setWindowFlag(Qt::Dialog);
    auto* v = new QVBoxLayout(this);
    body_ = new QWidget(this);
    v->addWidget(body_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &ModalForm::accept);
    connect(cancel, &QPushButton::clicked, this, &ModalForm::reject);
}

bool ModalForm::exec()
{
    QEventLoop loop;
    loop_ = &loop;
    accepted_ = false;
    show();
    raise();
    activateWindow();
    loop.exec();
    loop_ = nullptr;
    hide();
    return accepted_;
}

void ModalForm::accept()
{
    accepted_ = true;
    if (loop_)
        loop_->quit();
}

void ModalForm::reject()
{
    accepted_ = false;
    if (loop_)
        loop_->quit();
}

void ModalForm::closeEvent(QCloseEvent* e)
{
    reject();
    e->accept();
}

QStringList officeSymbols()
{
    static const QString all = QStringLiteral("，。、；：？！…—·「」『』《》〈〉【】〔〕（）"
                                              "①②③④⑤⑥⑦⑧⑨⑩"
                                              "★☆○●◎◇◆□■△▲※→←↑↓"
                                              "±×÷≠≤≥∞√∑∏∫∠⊥∥≈≡"
                                              "αβγδεζηθλμπρστφψω"
                                              "℃‰§№￥＄");
    QStringList out;
    for (QChar c : all)
        out << QString(c);
    return out;
}

namespace {

QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

QDoubleSpinBox* mmSpin(QWidget* parent, const char* name, qint32 value100)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setDecimals(1);
    s->setRange(0, 1000);
    s->setSuffix(QStringLiteral(" mm"));
    s->setValue(value100 / 100.0);
    return s;
}

std::optional<TableSpec> tableForm(QWidget* owner, const TableSpec& cur, bool properties)
{
    ModalForm f(properties ? QStringLiteral("OfficeTablePropertiesDialog") : QStringLiteral("OfficeTableDialog"),
        properties ? QStringLiteral("表格属性") : QStringLiteral("插入表格"), owner);
    auto* form = new QFormLayout(f.body());
    auto* rows = spin(f.body(), "rows", 1, 100, cur.rows);
    auto* cols = spin(f.body(), "columns", 1, 63, cur.columns);
    auto* border = spin(f.body(), "border", 0, 10, cur.border);
    auto* padding = spin(f.body(), "padding", 0, 50, cur.padding);
    auto* width = spin(f.body(), "width", 10, 100, cur.widthPercent);
    width->setSuffix(QStringLiteral(" %"));
    rows->setEnabled(!properties);
    cols->setEnabled(!properties);
    form->addRow(QStringLiteral("行数:"), rows);
    form->addRow(QStringLiteral("列数:"), cols);
    form->addRow(QStringLiteral("边框:"), border);
    form->addRow(QStringLiteral("单元格边距:"), padding);
    form->addRow(QStringLiteral("宽度:"), width);
    if (!f.exec())
        return std::nullopt;
    return TableSpec{rows->value(), cols->value(), border->value(), padding->value(), width->value()};
}

std::optional<QString> chooseFile(QWidget* owner, const QString& name, const QString& caption, const QString& filter)
{
    QFileDialog d(owner, caption);
    d.setObjectName(name);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setNameFilter(filter);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return d.selectedFiles().first();
}

const QString kPictureFilter = QStringLiteral("图片文件 (*.jpg *.jpeg *.gif *.bmp *.png *.ico *.cur)");

class FormDialogs final : public OfficeDialogs {
public:
    std::optional<TableSpec> insertTable(QWidget* parent) override { return tableForm(parent, TableSpec{}, false); }
    std::optional<TableSpec> tableProperties(QWidget* parent, const TableSpec& cur) override
    {
        return tableForm(parent, cur, true);
    }

    std::optional<WatermarkChoice> watermark(QWidget* parent, const Watermark& cur) override
    {
        ModalForm f(QStringLiteral("OfficeWatermarkDialog"), QStringLiteral("水印"), parent);
        auto* g = new QGridLayout(f.body());
        auto* none = new QRadioButton(QStringLiteral("无水印"), f.body());
        auto* text = new QRadioButton(QStringLiteral("文字水印"), f.body());
        auto* pic = new QRadioButton(QStringLiteral("图片水印"), f.body());
        none->setObjectName(QStringLiteral("none"));
        text->setObjectName(QStringLiteral("text"));
        pic->setObjectName(QStringLiteral("picture"));
        (cur.kind == Watermark::Text ? text : cur.kind == Watermark::Picture ? pic : none)->setChecked(true);
        auto* words = new QLineEdit(cur.text.isEmpty() ? QStringLiteral("保密") : cur.text, f.body());
        words->setObjectName(QStringLiteral("words"));
        auto* size = spin(f.body(), "size", 8, 200, cur.sizePt);
        auto* layout = new QComboBox(f.body());
        layout->setObjectName(QStringLiteral("layout"));
        layout->addItems({QStringLiteral("斜式"), QStringLiteral("水平")});
        layout->setCurrentIndex(cur.angle == 0 ? 1 : 0);
        auto* semi = new QCheckBox(QStringLiteral("半透明"), f.body());
        semi->setObjectName(QStringLiteral("semi"));
        semi->setChecked(cur.opacity < 100);
        QColor color = QColor::fromRgba(cur.color);
        auto* colorBtn = new QPushButton(QStringLiteral("颜色..."), f.body());
        colorBtn->setAutoDefault(false);
        QObject::connect(colorBtn, &QPushButton::clicked, &f, [&] {
            QColor c = QColorDialog::getColor(color, &f, QStringLiteral("颜色"), QColorDialog::DontUseNativeDialog);
            if (c.isValid())
                color = c;
        });
        auto* path = new QLineEdit(f.body());
        path->setObjectName(QStringLiteral("path"));
        auto* browse = new QPushButton(QStringLiteral("选择图片..."), f.body());
        browse->setAutoDefault(false);
        QObject::connect(browse, &QPushButton::clicked, &f, [&] {
            if (auto p = chooseFile(
                    &f, QStringLiteral("OfficeWatermarkPicture"), QStringLiteral("选择图片"), kPictureFilter))
                path->setText(*p);
        });
        auto* scale = spin(f.body(), "scale", 10, 500, cur.scale);
        scale->setSuffix(QStringLiteral(" %"));
        auto* washout = new QCheckBox(QStringLiteral("冲蚀"), f.body());
        washout->setObjectName(QStringLiteral("washout"));
        washout->setChecked(cur.washout);
        int r = 0;
        g->addWidget(none, r++, 0, 1, 3);
        g->addWidget(text, r++, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("文字:"), f.body()), r, 0);
        g->addWidget(words, r++, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("字号:"), f.body()), r, 0);
        g->addWidget(size, r, 1);
        g->addWidget(colorBtn, r++, 2);
        g->addWidget(new QLabel(QStringLiteral("版式:"), f.body()), r, 0);
        g->addWidget(layout, r, 1);
        g->addWidget(semi, r++, 2);
        g->addWidget(pic, r++, 0, 1, 3);
        g->addWidget(path, r, 0, 1, 2);
        g->addWidget(browse, r++, 2);
        g->addWidget(new QLabel(QStringLiteral("缩放:"), f.body()), r, 0);
        g->addWidget(scale, r, 1);
        g->addWidget(washout, r++, 2);
        if (!f.exec())
            return std::nullopt;
        WatermarkChoice c;
        c.mark = cur;
        if (none->isChecked()) {
            c.mark = Watermark{};
        } else if (text->isChecked()) {
            c.mark.kind = Watermark::Text;
            c.mark.text = words->text();
            c.mark.sizePt = quint16(size->value());
            c.mark.color = color.rgba();
            c.mark.angle = layout->currentIndex() == 0 ? -45 : 0;
            c.mark.opacity = semi->isChecked() ? 40 : 100;
        } else {
            c.mark.kind = Watermark::Picture;
            c.mark.scale = quint16(scale->value());
            c.mark.washout = washout->isChecked();
            c.picturePath = path->text();
        }
        return c;
    }

    std::optional<QString> insertPicture(QWidget* parent) override
    {
        return chooseFile(parent, QStringLiteral("OfficePictureDialog"), QStringLiteral("插入图片"), kPictureFilter);
    }
    std::optional<QString> insertObject(QWidget* parent) override
    {
        return chooseFile(parent, QStringLiteral("OfficeOleDialog"), QStringLiteral("插入对象"),
            kPictureFilter + QStringLiteral(";;所有文件 (*)"));
    }

    std::optional<PageSetup> pageSetup(QWidget* parent, const PageSetup& cur) override
    {
        ModalForm f(QStringLiteral("OfficePageSetupDialog"), QStringLiteral("页面设置"), parent);
        auto* form = new QFormLayout(f.body());
        auto* paper = new QComboBox(f.body());
        paper->setObjectName(QStringLiteral("paper"));
        const Paper papers[] = {Paper::A3, Paper::A4, Paper::A5, Paper::B5, Paper::Letter, Paper::K16, Paper::K32};
        for (Paper p : papers)
            paper->addItem(PageSetup::paperName(p), int(p));
        paper->setCurrentIndex(std::max(0, paper->findData(int(cur.paper))));
        auto* portrait = new QRadioButton(QStringLiteral("纵向"), f.body());
        auto* landscape = new QRadioButton(QStringLiteral("横向"), f.body());
        portrait->setObjectName(QStringLiteral("portrait"));
        landscape->setObjectName(QStringLiteral("landscape"));
        (cur.landscape ? landscape : portrait)->setChecked(true);
        auto* orient = new QHBoxLayout;
        orient->addWidget(portrait);
        orient->addWidget(landscape);
        auto* left = mmSpin(f.body(), "left", cur.marginLeft);
        auto* top = mmSpin(f.body(), "top", cur.marginTop);
        auto* right = mmSpin(f.body(), "right", cur.marginRight);
        auto* bottom = mmSpin(f.body(), "bottom", cur.marginBottom);
        auto* header = mmSpin(f.body(), "header", cur.headerDistance);
        auto* footer = mmSpin(f.body(), "footer", cur.footerDistance);
        auto* warn = new QLabel(f.body());
        warn->setObjectName(QStringLiteral("warning"));
        form->addRow(QStringLiteral("纸张:"), paper);
        form->addRow(QStringLiteral("方向:"), orient);
        form->addRow(QStringLiteral("左边距:"), left);
        form->addRow(QStringLiteral("上边距:"), top);
        form->addRow(QStringLiteral("右边距:"), right);
        form->addRow(QStringLiteral("下边距:"), bottom);
        form->addRow(QStringLiteral("页眉距边界:"), header);
        form->addRow(QStringLiteral("页脚距边界:"), footer);
        form->addRow(warn);
        while (f.exec()) {
            PageSetup p = PageSetup::forPaper(Paper(paper->currentData().toInt()), landscape->isChecked());
            auto mm = [](QDoubleSpinBox* s) { return qint32(qRound(s->value() * 100)); };
            p.marginLeft = mm(left);
            p.marginTop = mm(top);
            p.marginRight = mm(right);
            p.marginBottom = mm(bottom);
            p.headerDistance = mm(header);
            p.footerDistance = mm(footer);
            if (p.valid())
                return p;
            warn->setText(QStringLiteral("边距过大，正文区域太小"));
        }
        return std::nullopt;
    }

    std::optional<QString> symbol(QWidget* parent) override
    {
        ModalForm f(QStringLiteral("OfficeSymbolDialog"), QStringLiteral("特殊符号"), parent);
        auto* v = new QVBoxLayout(f.body());
        auto* list = new QListWidget(f.body());
        list->setObjectName(QStringLiteral("symbols"));
        list->setViewMode(QListView::IconMode);
        list->setGridSize(QSize(32, 32));
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
        list->addItems(officeSymbols());
        list->setCurrentRow(0);
        list->setMinimumSize(420, 240);
        v->addWidget(list);
        QObject::connect(list, &QListWidget::itemDoubleClicked, &f, &ModalForm::accept);
        if (!f.exec() || !list->currentItem())
            return std::nullopt;
        return list->currentItem()->text();
    }

    std::optional<QString> headerFooter(QWidget* parent, bool footer, const QString& html) override
    {
        ModalForm f(footer ? QStringLiteral("OfficeFooterDialog") : QStringLiteral("OfficeHeaderDialog"),
            footer ? QStringLiteral("页脚") : QStringLiteral("页眉"), parent);
        auto store = std::make_shared<ResourceStore>();
        OfficeTextDocument doc(store);
        if (!html.isEmpty())
            doc.setHtml(html);
        auto* v = new QVBoxLayout(f.body());
        auto* bar = new QHBoxLayout;
        auto* edit = new QTextEdit(f.body());
        edit->setObjectName(QStringLiteral("text"));
        edit->setDocument(&doc);
        edit->setMinimumSize(420, 120);
        auto button = [&](const QString& caption, const char* name, auto fn) {
            auto* b = new QPushButton(caption, f.body());
            b->setObjectName(QLatin1String(name));
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, &f, fn);
            bar->addWidget(b);
        };
        auto align = [edit](Qt::Alignment a) {
            QTextBlockFormat bf;
            bf.setAlignment(a);
            edit->textCursor().mergeBlockFormat(bf);
        };
        button(QStringLiteral("左对齐"), "alignLeft", [=] { align(Qt::AlignLeft); });
        button(QStringLiteral("居中"), "alignCenter", [=] { align(Qt::AlignHCenter); });
        button(QStringLiteral("右对齐"), "alignRight", [=] { align(Qt::AlignRight); });
        button(QStringLiteral("页码"), "pageNumber", [=] {
            QTextCursor c = edit->textCursor();
            QTextCharFormat plain = c.charFormat();
            c.insertText(QStringLiteral("1"), pageFieldFormat(plain));
            plain.setAnchor(false);
            plain.setAnchorHref(QString());
            c.setCharFormat(plain);
            edit->setTextCursor(c);
            edit->setCurrentCharFormat(plain);
        });
        bar->addStretch();
        v->addLayout(bar);
        v->addWidget(edit);
        const bool ok = f.exec();
        edit->setDocument(nullptr);
        if (!ok)
            return std::nullopt;
        // Header and footer carry text and page numbers only.
        dropForeignPictures(&doc, ResourceStore{});
        if (doc.toPlainText().trimmed().isEmpty())
            return QString();
        return doc.toHtml();
    }

    std::optional<QFont> font(QWidget* parent, const QFont& cur) override
    {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, cur, parent, QStringLiteral("字体"), QFontDialog::DontUseNativeDialog);
        if (!ok)
            return std::nullopt;
        return f;
    }
    std::optional<QString> saveAttachment(QWidget* parent, const QString& suggested) override
    {
        QFileDialog d(parent, QStringLiteral("另存为"));
        d.setObjectName(QStringLiteral("OfficeSaveAttachmentDialog"));
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.selectFile(suggested);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return std::nullopt;
        return d.selectedFiles().first();
    }
    std::optional<QColor> color(QWidget* parent, const QColor& cur) override
    {
        QColor c = QColorDialog::getColor(cur, parent, QStringLiteral("颜色"), QColorDialog::DontUseNativeDialog);
        if (!c.isValid())
            return std::nullopt;
        return c;
    }
};

} // namespace

std::shared_ptr<OfficeDialogs> makeFormDialogs()
{
    return std::make_shared<FormDialogs>();
}

} // namespace yz::office
