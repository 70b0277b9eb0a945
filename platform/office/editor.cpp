#include "office/editor.h"

#include "office/pictures.h"
#include "office/services.h"
#include "office/unit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextTable>

namespace yz::office {

OfficeEditor::OfficeEditor(OfficeUnit* unit, QWidget* parent) : QTextEdit(parent), unit_(unit)
{
    setObjectName(QStringLiteral("officeEditor"));
    setAcceptRichText(true);
    setAcceptDrops(true);
    setTabChangesFocus(false);
}

bool OfficeEditor::event(QEvent* e)
{
    // Ctrl+Z belongs to the window's 撤消 command (it also shows a hint);
    // declining the override lets that shortcut fire. Without such a
    // command the key still reaches the editor and undoes there.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Undo)) {
        e->ignore();
        return false;
    }
    return QTextEdit::event(e);
}

void OfficeEditor::keyPressEvent(QKeyEvent* e)
{
    // In a table Tab goes from cell to cell (Shift+Tab back) instead of typing a tab.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    if (tab && unit_ && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        const bool forward = e->key() == Qt::Key_Tab && mods == Qt::NoModifier;
        if (unit_->tableTab(forward)) {
            e->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(e);
}

QMimeData* OfficeEditor::createMimeDataFromSelection() const
{
    return unit_ ? unit_->mimeForSelection() : QTextEdit::createMimeDataFromSelection();
}

bool OfficeEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return unit_ ? unit_->canInsertMime(source) : false;
}

void OfficeEditor::insertFromMimeData(const QMimeData* source)
{
    if (unit_)
        unit_->insertMime(source);
}

void OfficeEditor::showBackground(const QImage& picture, bool)
{
    QPalette pal = palette();
    if (picture.isNull())
        pal.setBrush(QPalette::Base, QApplication::palette(this).brush(QPalette::Base));
    else
        pal.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(picture)));
    setPalette(pal);
}

void OfficeEditor::showWatermark(const Watermark& mark, const QImage& picture)
{
    if (mark == watermark_ && picture.cacheKey() == watermarkPicture_.cacheKey())
        return;
    watermark_ = mark;
    watermarkPicture_ = picture;
    viewport()->update();
}

void OfficeEditor::paintEvent(QPaintEvent* e)
{
    if (watermark_.kind != Watermark::None) {
        QPainter p(viewport());
        const QRectF area = viewport()->rect();
        if (watermark_.kind == Watermark::Text) {
            p.translate(area.center());
            p.rotate(watermark_.angle);
            QFont f(watermark_.family);
            f.setPointSize(std::max<int>(1, watermark_.sizePt));
            p.setFont(f);
            p.setOpacity(watermark_.opacity / 100.0);
            p.setPen(QColor::fromRgba(watermark_.color));
            p.drawText(QRectF(-area.width(), -area.height() / 2, area.width() * 2, area.height()), Qt::AlignCenter,
                watermark_.text);
        } else if (!watermarkPicture_.isNull()) {
            QSizeF sz = watermarkPicture_.size(); // at its size on the page already
            if (sz.width() > area.width() || sz.height() > area.height())
                sz.scale(area.size(), Qt::KeepAspectRatio);
            QRectF r(QPointF(0, 0), sz);
            r.moveCenter(area.center());
            p.setOpacity(watermark_.washout ? 0.25 : 1.0);
            p.drawImage(r, watermarkPicture_);
        }
    }
    // The pictures about to be drawn are decoded together, on several threads.
    const QRectF area = QRectF(e->rect()).translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const qreal dpr = viewport()->devicePixelRatioF();
    preparePictures(document(), area, QTransform::fromScale(dpr, dpr));
    QTextEdit::paintEvent(e);
}

void OfficeEditor::chooseFont()
{
    QTextCursor c = textCursor();
    if (auto f = officeDialogs().font(window(), c.charFormat().font())) {
        QTextCharFormat fmt;
        fmt.setFont(*f, QTextCharFormat::FontPropertiesSpecifiedOnly);
        c.mergeCharFormat(fmt);
        mergeCurrentCharFormat(fmt);
    }
}

void OfficeEditor::chooseColor()
{
    QTextCursor c = textCursor();
    if (auto col = officeDialogs().color(window(), c.charFormat().foreground().color())) {
        QTextCharFormat fmt;
        fmt.setForeground(*col);
        c.mergeCharFormat(fmt);
        mergeCurrentCharFormat(fmt);
    }
}

void OfficeEditor::setAlignment(Qt::Alignment a)
{
    QTextCursor c = textCursor();
    QTextBlockFormat f;
    f.setAlignment(a);
    c.mergeBlockFormat(f);
}

QMenu* OfficeEditor::createContextMenu()
{
    auto* m = new QMenu(this);
    m->setObjectName(QStringLiteral("officeContextMenu"));
    const bool ro = isReadOnly();
    const bool sel = textCursor().hasSelection();
    QAction* a = m->addAction(QStringLiteral("剪切"), this, &QTextEdit::cut);
    a->setEnabled(!ro && sel);
    a = m->addAction(QStringLiteral("复制"), this, &QTextEdit::copy);
    a->setEnabled(sel);
    a = m->addAction(QStringLiteral("粘贴"), this, &QTextEdit::paste);
    a->setEnabled(!ro && canPaste());
    m->addAction(QStringLiteral("全选"), this, &QTextEdit::selectAll);
    // An embedded file offers only to be saved; it is never opened.
    if (unit_ && !unit_->attachmentAtCursor().isEmpty())
        m->addAction(QStringLiteral("另存为..."), this, [this] { unit_->saveAttachmentAtCursor(); });
    if (ro || !unit_)
        return m;

    m->addSeparator();
    m->addAction(QStringLiteral("字体..."), this, &OfficeEditor::chooseFont);
    m->addAction(QStringLiteral("颜色..."), this, &OfficeEditor::chooseColor);
    m->addAction(QStringLiteral("加粗"), this, [this] {
        QTextCharFormat f;
        f.setFontWeight(textCursor().charFormat().fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        textCursor().mergeCharFormat(f);
        mergeCurrentCharFormat(f);
    });
    m->addAction(QStringLiteral("倾斜"), this, [this] {
        QTextCharFormat f;
        f.setFontItalic(!textCursor().charFormat().fontItalic());
        textCursor().mergeCharFormat(f);
        mergeCurrentCharFormat(f);
    });
    m->addAction(QStringLiteral("下划线"), this, [this] {
        QTextCharFormat f;
        f.setFontUnderline(!textCursor().charFormat().fontUnderline());
        textCursor().mergeCharFormat(f);
        mergeCurrentCharFormat(f);
    });
    QMenu* align = m->addMenu(QStringLiteral("段落对齐"));
    align->addAction(QStringLiteral("左对齐"), this, [this] { setAlignment(Qt::AlignLeft); });
    align->addAction(QStringLiteral("居中"), this, [this] { setAlignment(Qt::AlignHCenter); });
    align->addAction(QStringLiteral("右对齐"), this, [this] { setAlignment(Qt::AlignRight); });
    align->addAction(QStringLiteral("两端对齐"), this, [this] { setAlignment(Qt::AlignJustify); });

    QMenu* table = m->addMenu(QStringLiteral("表格"));
    table->addAction(QStringLiteral("插入表格..."), this, [this] { unit_->showDialog(DialogRole::InsertTable); });
    const bool inTable = textCursor().currentTable() != nullptr;
    QList<QAction*> cmds = {
        table->addAction(QStringLiteral("表格属性..."), this, [this] { unit_->tableProperties(); }),
        table->addAction(QStringLiteral("插入行"), this, [this] { unit_->tableInsertRow(2); }),
        table->addAction(QStringLiteral("插入列"), this, [this] { unit_->tableInsertColumn(2); }),
        table->addAction(QStringLiteral("删除行"), this, [this] { unit_->tableDeleteRow(); }),
        table->addAction(QStringLiteral("删除列"), this, [this] { unit_->tableDeleteColumn(); }),
        table->addAction(QStringLiteral("合并单元格"), this, [this] { unit_->tableMergeCells(); }),
        table->addAction(QStringLiteral("拆分单元格"), this, [this] { unit_->tableSplitCell(); }),
    };
    for (QAction* x : cmds)
        x->setEnabled(inTable);
    return m;
}

void OfficeEditor::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* m = createContextMenu();
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(e->globalPos());
}

} // namespace yz::office
