#include "gui/fileboxes.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QStorageInfo>

namespace yz::gui {

namespace {
QString cleanFolder(const QString& p)
{
    QString c = QDir::cleanPath(QDir::fromNativeSeparators(p));
    return c.isEmpty() ? QStringLiteral("/") : c;
}
} // namespace

// ------------------------------------------------------------------ drive box
DriveBoxUnit::DriveBoxUnit(Window& w, const UnitSpec& s) : Unit(w, s), combo_(new QComboBox)
{
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath()))
            roots << v.rootPath();
    combo_->addItems(roots);
    QObject::connect(combo_, &QComboBox::activated, [this](int i) {
        userEvent(Event::SelectionChanged, EventArgs{i, 0, false});
    });
    setWidget(combo_);
}

QString DriveBoxUnit::text() const
{
    return combo_->currentText();
}

void DriveBoxUnit::setText(const QString& root)
{
    CodeWrite g(*this);
    const int i = combo_->findText(root);
    if (i >= 0)
        combo_->setCurrentIndex(i);
}

QStringList DriveBoxUnit::items() const
{
    QStringList out;
    for (int i = 0; i < combo_->count(); ++i)
        out << combo_->itemText(i);
    return out;
}

int DriveBoxUnit::count() const
{
    return combo_->count();
}

// ------------------------------------------------------------------ directory box
DirectoryBoxUnit::DirectoryBoxUnit(Window& w, const UnitSpec& s) : Unit(w, s), list_(new QListWidget)
{
    const QString start = s.props.value("path").toString();
    path_ = cleanFolder(start.isEmpty() ? QDir::homePath() : start);
    rebuild();
    // A click picks a folder: it becomes the current one and the list follows it.
    QObject::connect(list_, &QListWidget::itemClicked, [this](QListWidgetItem* item) {
        if (inCodeWrite())
            return;
        const QString picked = item->data(Qt::UserRole).toString();
        {
            CodeWrite g(*this);
            path_ = picked;
            rebuild();
        }
        userEvent(Event::SelectionChanged, EventArgs{selection(), 0, false});
    });
    setWidget(list_);
    watch(list_->viewport());
}

void DirectoryBoxUnit::setText(const QString& path)
{
    CodeWrite g(*this);
    path_ = cleanFolder(path);
    rebuild();
}

void DirectoryBoxUnit::rebuild()
{
    list_->clear();
    QStringList chain;
    for (QDir d(path_);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        const QString label = depth == 0 ? p : QDir(p).dirName();
        auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + label);
        it->setData(Qt::UserRole, p);
        list_->addItem(it);
        ++depth;
    }
    list_->setCurrentRow(list_->count() - 1);
    const QStringList subs = QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subs) {
        auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub);
        it->setData(Qt::UserRole, QDir(path_).filePath(sub));
        list_->addItem(it);
    }
}

QStringList DirectoryBoxUnit::items() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

int DirectoryBoxUnit::count() const
{
    return list_->count();
}
int DirectoryBoxUnit::selection() const
{
    return list_->currentRow();
}

// ------------------------------------------------------------------ file box
FileBoxUnit::FileBoxUnit(Window& w, const UnitSpec& s) : Unit(w, s), list_(new QListWidget)
{
    folder_ = cleanFolder(s.props.value("folder", QDir::homePath()).toString());
    pattern_ = s.props.value("pattern", QStringLiteral("*.*")).toString();
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    rebuild();
    QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
        userEvent(Event::SelectionChanged, EventArgs{selection(), 0, false});
    });
    setWidget(list_);
    watch(list_->viewport());
}

void FileBoxUnit::setFolder(const QString& folder)
{
    folder_ = cleanFolder(folder);
    rebuild();
}

void FileBoxUnit::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    rebuild();
}

void FileBoxUnit::rebuild()
{
    CodeWrite g(*this);
    list_->clear();
    QStringList filters;
    for (const QString& p : pattern_.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        filters << (p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
    QDir dir(folder_);
    dir.setNameFilters(filters);
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    list_->addItems(dir.entryList());
}

QString FileBoxUnit::text() const
{
    const int r = selection();
    return r < 0 ? QString() : list_->item(r)->text();
}

QStringList FileBoxUnit::items() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->text();
    return out;
}

int FileBoxUnit::count() const
{
    return list_->count();
}

int FileBoxUnit::selection() const
{
    const int r = list_->currentRow();
    return r >= 0 && list_->item(r) && list_->item(r)->isSelected() ? r : -1;
}

void FileBoxUnit::setSelection(int i)
{
    CodeWrite g(*this);
    if (i < 0 || i >= list_->count()) {
        list_->setCurrentRow(-1);
        list_->clearSelection();
    } else {
        list_->setCurrentRow(i);
    }
}

void registerFileBoxUnitTypes()
{
    using namespace unit_types;
    if (!isUnitTypeRegistered(QLatin1String(DriveBox)))
        registerUnitType(
            QLatin1String(DriveBox), [](Window& w, const UnitSpec& s) { return std::make_unique<DriveBoxUnit>(w, s); });
    if (!isUnitTypeRegistered(QLatin1String(DirectoryBox)))
        registerUnitType(QLatin1String(DirectoryBox),
            [](Window& w, const UnitSpec& s) { return std::make_unique<DirectoryBoxUnit>(w, s); });
    if (!isUnitTypeRegistered(QLatin1String(FileBox)))
        registerUnitType(
            QLatin1String(FileBox), [](Window& w, const UnitSpec& s) { return std::make_unique<FileBoxUnit>(w, s); });
}

} // namespace yz::gui
