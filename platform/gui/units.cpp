#include "gui/units.h"

#include "gui/fileboxes.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QIconEngine>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>

namespace yz::gui {

// ------------------------------------------------------------------ label
namespace {

// A label shorter than one line of its font shows that line centred: the CJK faces keep their
// glyphs in the middle of a tall line box, so a line put at the top would lose the glyphs'
// lower part. A label tall enough keeps the alignment it was given. A label with room for one
// line only never wraps: a second line would not show, and a caption a little wider than its
// label (a full-width colon at its end) still shows whole, the colon's ink being at its left.
class UnitLabel : public QLabel {
public:
    void setWrapWhenRoom(bool on)
    {
        wrapGiven_ = on;
        fitPending_ = true;
    }
    QSize sizeHint() const override
    {
        fitNow();
        return QLabel::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        fitNow();
        return QLabel::minimumSizeHint();
    }
    int heightForWidth(int w) const override
    {
        fitNow();
        return QLabel::heightForWidth(w);
    }

protected:
    // The fit reads the font's line height, and the first reading loads the font: done when
    // the label is drawn or measured rather than when it is placed, a window's first showing
    // does not wait for it (as a window that only draws text does not).
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        fitPending_ = true;
    }
    void changeEvent(QEvent* e) override
    {
        QLabel::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            fitPending_ = true;
    }
    void paintEvent(QPaintEvent* e) override
    {
        fitNow();
        QLabel::paintEvent(e);
    }

private:
    void fitNow() const
    {
        if (fitPending_)
            const_cast<UnitLabel*>(this)->fitLine();
    }
    void fitLine()
    {
        fitPending_ = false;
        if (!testAttribute(Qt::WA_Resized))
            return; // not placed yet
        const bool wrap = wrapGiven_ && height() >= 2 * fontMetrics().lineSpacing();
        if (wordWrap() != wrap)
            setWordWrap(wrap);
        const bool shortBox = height() < fontMetrics().height();
        const Qt::Alignment a = alignment();
        const Qt::Alignment across = a & ~Qt::AlignVertical_Mask;
        if (shortBox && !centred_ && !(a & Qt::AlignVCenter)) {
            given_ = a & Qt::AlignVertical_Mask;
            centred_ = true;
            setAlignment(across | Qt::AlignVCenter);
        } else if (!shortBox && centred_) {
            centred_ = false;
            setAlignment(across | given_);
        }
    }
    bool fitPending_ = true;
    Qt::Alignment given_ = Qt::AlignTop;
    bool centred_ = false;
    bool wrapGiven_ = true;
};

} // namespace

LabelUnit::LabelUnit(Window& w, const UnitSpec& s, bool transparent) : Unit(w, s)
{
    auto* label = new UnitLabel;
    label_ = label;
    label_->setTextFormat(Qt::PlainText); // plain text shows "&" as itself
    label_->setText(caption_);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWrapWhenRoom(s.props.value("wordWrap", true).toBool());
    if (transparent)
        label_->setAttribute(Qt::WA_NoSystemBackground);
    setWidget(label_);
}

void LabelUnit::setCaption(const QString& c)
{
    Unit::setCaption(c);
    label_->setText(c); // plain text: "&" shows as itself
}

// ------------------------------------------------------------------ buttons
ButtonUnit::ButtonUnit(Window& w, const UnitSpec& s) : Unit(w, s)
{
    if (s.type == QLatin1String(unit_types::CheckBox)) {
        button_ = new QCheckBox;
    } else if (s.type == QLatin1String(unit_types::Radio)) {
        button_ = new QRadioButton;
    } else {
        auto* b = new QPushButton;
        b->setAutoDefault(false);
        b->setDefault(false);
        button_ = b;
    }
    button_->setText(displayText(caption_));
    button_->setChecked(s.props.value("checked", false).toBool());
    QObject::connect(button_, &QAbstractButton::clicked, [this] { userEvent(Event::Clicked); });
    setWidget(button_);
}

void ButtonUnit::setCaption(const QString& c)
{
    Unit::setCaption(c);
    button_->setText(displayText(c));
}

bool ButtonUnit::checked() const
{
    return button_->isChecked();
}

void ButtonUnit::setChecked(bool c)
{
    CodeWrite g(*this);
    button_->setChecked(c);
}

GroupBoxUnit::GroupBoxUnit(Window& w, const UnitSpec& s) : Unit(w, s)
{
    auto* g = new QGroupBox(displayText(caption_));
    setWidget(g);
}

void GroupBoxUnit::setCaption(const QString& c)
{
    Unit::setCaption(c);
    static_cast<QGroupBox*>(widget())->setTitle(displayText(c));
}

// ------------------------------------------------------------------ list box
ListUnit::ListUnit(Window& w, const UnitSpec& s) : Unit(w, s), list_(new QListWidget)
{
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->addItems(s.props.value("items").toStringList());
    list_->setCurrentRow(s.props.value("selection", -1).toInt());
    // After the selection has settled, so the handler reads the new selected item.
    QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
        userEvent(Event::SelectionChanged, EventArgs{selection(), 0, false});
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* item) {
        userEvent(Event::DoubleClicked, EventArgs{list_->row(item), 0, false});
    });
    setWidget(list_);
    watch(list_->viewport());
}

int ListUnit::selection() const
{
    const int r = list_->currentRow();
    if (r < 0 || !list_->item(r) || !list_->item(r)->isSelected())
        return -1;
    return r;
}

void ListUnit::setSelection(int i)
{
    CodeWrite g(*this);
    if (i < 0 || i >= list_->count()) {
        list_->setCurrentRow(-1);
        list_->clearSelection();
    } else {
        list_->setCurrentRow(i);
    }
}

int ListUnit::count() const
{
    return list_->count();
}

QString ListUnit::itemText(int i) const
{
    auto* it = list_->item(i);
    return it ? it->text() : QString();
}

void ListUnit::setItemText(int i, const QString& t)
{
    if (auto* it = list_->item(i))
        it->setText(t);
}

QStringList ListUnit::items() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->text();
    return out;
}

void ListUnit::addItem(const QString& t)
{
    CodeWrite g(*this);
    list_->addItem(t);
}

void ListUnit::insertItem(int i, const QString& t)
{
    CodeWrite g(*this);
    const int sel = selection();
    list_->insertItem(i, t);
    if (sel >= 0)
        list_->setCurrentRow(sel >= i ? sel + 1 : sel);
}

void ListUnit::removeItem(int i)
{
    if (i < 0 || i >= list_->count())
        return;
    CodeWrite g(*this);
    const int sel = selection();
    delete list_->takeItem(i);
    // Removing the selected item leaves no selection; others keep theirs.
    if (sel == i || sel < 0) {
        list_->setCurrentRow(-1);
        list_->clearSelection();
    } else {
        list_->setCurrentRow(sel > i ? sel - 1 : sel);
    }
}

void ListUnit::clearItems()
{
    CodeWrite g(*this);
    list_->clear();
}

QString ListUnit::text() const
{
    const int s = selection();
    return s < 0 ? QString() : itemText(s);
}

// ------------------------------------------------------------------ combo box
ComboUnit::ComboUnit(Window& w, const UnitSpec& s) : Unit(w, s), combo_(new QComboBox)
{
    combo_->setEditable(s.props.value("editable", false).toBool());
    combo_->addItems(s.props.value("items").toStringList());
    combo_->setCurrentIndex(s.props.value("selection", -1).toInt());
    QObject::connect(combo_, &QComboBox::activated, [this](int i) {
        userEvent(Event::SelectionChanged, EventArgs{i, 0, false});
    });
    setWidget(combo_);
}

int ComboUnit::selection() const
{
    return combo_->currentIndex();
}
void ComboUnit::setSelection(int i)
{
    CodeWrite g(*this);
    combo_->setCurrentIndex(i < combo_->count() ? i : -1);
}
int ComboUnit::count() const
{
    return combo_->count();
}
QString ComboUnit::itemText(int i) const
{
    return combo_->itemText(i);
}
void ComboUnit::setItemText(int i, const QString& t)
{
    combo_->setItemText(i, t);
}
QStringList ComboUnit::items() const
{
    QStringList out;
    for (int i = 0; i < combo_->count(); ++i)
        out << combo_->itemText(i);
    return out;
}
void ComboUnit::addItem(const QString& t)
{
    CodeWrite g(*this);
    const int sel = combo_->currentIndex();
    combo_->addItem(t);
    combo_->setCurrentIndex(sel); // adding never selects
}
void ComboUnit::insertItem(int i, const QString& t)
{
    CodeWrite g(*this);
    combo_->insertItem(i, t);
}
void ComboUnit::removeItem(int i)
{
    CodeWrite g(*this);
    combo_->removeItem(i);
}
void ComboUnit::clearItems()
{
    CodeWrite g(*this);
    combo_->clear();
}
QString ComboUnit::text() const
{
    return combo_->currentText();
}
void ComboUnit::setText(const QString& t)
{
    CodeWrite g(*this);
    if (combo_->isEditable())
        combo_->setEditText(t);
    else
        combo_->setCurrentIndex(combo_->findText(t));
}

// ------------------------------------------------------------------ slider
SliderUnit::SliderUnit(Window& w, const UnitSpec& s) : Unit(w, s), slider_(new QSlider)
{
    slider_->setOrientation(s.height > s.width ? Qt::Vertical : Qt::Horizontal);
    slider_->setRange(s.props.value("min", 0).toInt(), s.props.value("max", 100).toInt());
    slider_->setValue(s.props.value("value", 0).toInt());
    QObject::connect(slider_, &QSlider::valueChanged, [this](int v) {
        userEvent(Event::ValueChanged, EventArgs{v, 0, false});
    });
    setWidget(slider_);
}

int SliderUnit::value() const
{
    return slider_->value();
}
void SliderUnit::setValue(int v)
{
    CodeWrite g(*this);
    slider_->setValue(v);
}

// ------------------------------------------------------------------ picture box
PictureUnit::PictureUnit(Window& w, const UnitSpec& s) : Unit(w, s), label_(new QLabel)
{
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setScaledContents(s.props.value("stretch", false).toBool());
    setWidget(label_);
    const QVariant pic = s.props.value("picture");
    if (pic.typeId() == QMetaType::QByteArray)
        setPictureBytes(pic.toByteArray());
    else if (!pic.toString().isEmpty())
        setPicture(pic.toString());
}

bool PictureUnit::setPicture(const QString& path)
{
    QPixmap p;
    const bool ok = path.isEmpty() ? true : p.load(path);
    pixmap_ = ok ? p : QPixmap();
    label_->setPixmap(pixmap_);
    return ok;
}

bool PictureUnit::setPictureBytes(const QByteArray& bytes)
{
    QPixmap p;
    const bool ok = bytes.isEmpty() ? true : p.loadFromData(bytes);
    pixmap_ = ok ? p : QPixmap();
    label_->setPixmap(pixmap_);
    return ok;
}

// ------------------------------------------------------------------ status bar
StatusBarUnit::StatusBarUnit(Window& w, const UnitSpec& s) : Unit(w, s), bar_(new QStatusBar)
{
    bar_->setSizeGripEnabled(false);
    QStringList panels = s.props.value("panels").toStringList();
    if (panels.isEmpty())
        panels << caption_;
    for (const QString& p : panels) {
        auto* l = new QLabel(p);
        l->setTextFormat(Qt::PlainText);
        bar_->addWidget(l, 1);
        panels_.push_back(l);
    }
    setWidget(bar_);
}

QString StatusBarUnit::panelText(int i) const
{
    return i >= 0 && i < panelCount() ? panels_[std::size_t(i)]->text() : QString();
}

void StatusBarUnit::setPanelText(int i, const QString& t)
{
    if (i >= 0 && i < panelCount())
        panels_[std::size_t(i)]->setText(t);
}

// ------------------------------------------------------------------ toolbar
namespace {

class TooltipBlocker : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::ToolTip; }
};

// A toolbar icon read from its file when it is first drawn. An icon made from a file name reads
// the file's header, and the first one looks through the image-format plugins, when it is made:
// the main window is built before the login window shows and its toolbar is drawn only after the
// login, so that reading would only hold up the first window. The buttons take their size from
// the bar's icon size, never from the icon.
class IconOnFirstDraw : public QIconEngine {
public:
    explicit IconOnFirstDraw(QString path) : path_(std::move(path)) { }
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("yzIconOnFirstDraw"); }
    QIconEngine* clone() const override { return new IconOnFirstDraw(path_); }

private:
    const QIcon& icon()
    {
        if (!loaded_) {
            icon_ = QIcon(path_);
            loaded_ = true;
        }
        return icon_;
    }
    QString path_;
    QIcon icon_;
    bool loaded_ = false;
};

} // namespace

ToolbarUnit::ToolbarUnit(Window& w, const UnitSpec& s) : Unit(w, s), bar_(new QToolBar)
{
    auto* noTip = new TooltipBlocker(bar_);
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar_->setMovable(false);
    bar_->setFloatable(false);
    for (std::size_t i = 0; i < s.toolbar.size(); ++i) {
        const ToolbarEntrySpec& e = s.toolbar[i];
        QAction* a = nullptr;
        if (e.separator) {
            a = bar_->addSeparator();
        } else {
            a = bar_->addAction(
                e.icon.isEmpty() ? QIcon() : QIcon(new IconOnFirstDraw(e.icon)), displayText(e.caption));
            a->setToolTip(e.tooltip);
            // Qt shows the caption as the tip of an action without one; a button without a tip
            // shows none.
            if (e.tooltip.isEmpty())
                if (QWidget* b = bar_->widgetForAction(a))
                    b->installEventFilter(noTip);
            const int index = int(i);
            QObject::connect(a, &QAction::triggered, [this, index] {
                userEvent(Event::Clicked, EventArgs{index, 0, false});
            });
        }
        actions_.push_back(a);
    }
    setWidget(bar_);
}

int ToolbarUnit::entryCount() const
{
    return int(actions_.size());
}

bool ToolbarUnit::entryEnabled(int i) const
{
    return i >= 0 && i < entryCount() && actions_[std::size_t(i)]->isEnabled();
}

void ToolbarUnit::setEntryEnabled(int i, bool e)
{
    if (i >= 0 && i < entryCount())
        actions_[std::size_t(i)]->setEnabled(e);
}

bool ToolbarUnit::clickEntry(int i)
{
    if (i < 0 || i >= entryCount() || entry(i).separator || !enabled() || !visible())
        return false;
    QAction* a = actions_[std::size_t(i)];
    if (!a->isEnabled() || !a->isVisible())
        return false;
    a->trigger();
    return true;
}

// ------------------------------------------------------------------ timer
TimerUnit::TimerUnit(Window& w, const UnitSpec& s) : Unit(w, s)
{
    const int p = s.props.value("period", 0).toInt();
    if (p > 0)
        setPeriod(p);
}

void TimerUnit::setPeriod(int ms)
{
    period_ = std::max(0, ms);
    if (!timer_) {
        if (period_ == 0)
            return;
        timer_ = services().clock->createTimer([this] {
            if (window().alive())
                fire(Event::Tick);
        });
    }
    if (period_ == 0)
        timer_->stop();
    else
        timer_->start(period_);
}

// ------------------------------------------------------------------ common dialog
CommonDialogUnit::CommonDialogUnit(Window& w, const UnitSpec& s) : Unit(w, s)
{
    const QVariantMap& p = s.props;
    props.kind = p.value("kind").toString() == QLatin1String("save") ? DialogKind::Save : DialogKind::Open;
    props.title = p.value("title").toString();
    props.filter = p.value("filter").toString();
    props.folder = p.value("folder").toString();
    props.fileName = p.value("fileName").toString();
    props.suffix = p.value("suffix").toString();
}

bool CommonDialogUnit::show()
{
    names_.clear();
    if (Runtime::current().exiting())
        return false;
    auto r = services().fileDialog->choose(props);
    if (!r || r->paths.isEmpty())
        return false;
    names_ = r->paths;
    props.fileName = r->paths.first();
    props.filterIndex = r->filterIndex;
    return true;
}

// ------------------------------------------------------------------ balloon
BalloonUnit::BalloonUnit(Window& w, const UnitSpec& s) : Unit(w, s)
{ }

void BalloonUnit::show(int x, int y, const QString& text, int style, bool flag)
{
    services().balloon->show(window(), BalloonRequest{x, y, text, style, flag});
}

// ------------------------------------------------------------------ registration
void registerBuiltinUnitTypes()
{
    using namespace unit_types;
    auto reg = [](const char* type, UnitFactory f) {
        if (!isUnitTypeRegistered(QLatin1String(type)))
            registerUnitType(QLatin1String(type), std::move(f));
    };
    reg(Label, [](Window& w, const UnitSpec& s) { return std::make_unique<LabelUnit>(w, s, false); });
    reg(TransparentLabel, [](Window& w, const UnitSpec& s) { return std::make_unique<LabelUnit>(w, s, true); });
    for (const char* t : {Button, SuperButton, CheckBox, Radio})
        reg(t, [](Window& w, const UnitSpec& s) { return std::make_unique<ButtonUnit>(w, s); });
    reg(GroupBox, [](Window& w, const UnitSpec& s) { return std::make_unique<GroupBoxUnit>(w, s); });
    reg(EditBox, [](Window& w, const UnitSpec& s) { return std::make_unique<EditUnit>(w, s); });
    reg(SuperEditBox, [](Window& w, const UnitSpec& s) { return std::make_unique<SuperEditUnit>(w, s); });
    reg(ListBox, [](Window& w, const UnitSpec& s) { return std::make_unique<ListUnit>(w, s); });
    reg(ComboBox, [](Window& w, const UnitSpec& s) { return std::make_unique<ComboUnit>(w, s); });
    reg(Slider, [](Window& w, const UnitSpec& s) { return std::make_unique<SliderUnit>(w, s); });
    reg(PictureBox, [](Window& w, const UnitSpec& s) { return std::make_unique<PictureUnit>(w, s); });
    reg(StatusBar, [](Window& w, const UnitSpec& s) { return std::make_unique<StatusBarUnit>(w, s); });
    reg(Toolbar, [](Window& w, const UnitSpec& s) { return std::make_unique<ToolbarUnit>(w, s); });
    reg(Timer, [](Window& w, const UnitSpec& s) { return std::make_unique<TimerUnit>(w, s); });
    reg(CommonDialog, [](Window& w, const UnitSpec& s) { return std::make_unique<CommonDialogUnit>(w, s); });
    reg(BalloonTip, [](Window& w, const UnitSpec& s) { return std::make_unique<BalloonUnit>(w, s); });
    registerFileBoxUnitTypes();
}

} // namespace yz::gui
