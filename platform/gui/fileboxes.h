#pragma once
// Drive, directory and file boxes: choosing a picture from the file system inside a window.
// Each raises SelectionChanged when the user picks an entry; code writes raise nothing.

#include "gui/unit.h"

class QComboBox;
class QListWidget;

namespace yz::gui {

namespace unit_types {
inline constexpr const char* DriveBox = "driveBox";
inline constexpr const char* DirectoryBox = "directoryBox";
inline constexpr const char* FileBox = "fileBox";
} // namespace unit_types

// The roots of the mounted file systems ("/" first) stand for drives.
class DriveBoxUnit : public Unit {
public:
    DriveBoxUnit(Window& w, const UnitSpec& s);
    QString text() const override; // the chosen root
    void setText(const QString& root) override;
    QStringList items() const override;
    int count() const override;

private:
    QComboBox* combo_;
};

// The folder chain down to the current folder, then its sub-folders; picking one makes it current.
// Initial property "path" (default: the user's home).
class DirectoryBoxUnit : public Unit {
public:
    DirectoryBoxUnit(Window& w, const UnitSpec& s);
    QString text() const override { return path_; }
    void setText(const QString& path) override;
    QStringList items() const override; // folder paths in display order
    int count() const override;
    int selection() const override;

private:
    void rebuild();
    QListWidget* list_;
    QString path_;
};

// The files of a folder that match a pattern list ("*.jpg;*.gif;"); text() is the picked name.
// Initial properties "folder" and "pattern".
class FileBoxUnit : public Unit {
public:
    FileBoxUnit(Window& w, const UnitSpec& s);
    QString folder() const { return folder_; }
    void setFolder(const QString& folder);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    QString text() const override; // the selected file name, "" when none
    QStringList items() const override;
    int count() const override;
    int selection() const override;
    void setSelection(int i) override;

private:
    void rebuild();
    QListWidget* list_;
    QString folder_;
    QString pattern_;
};

void registerFileBoxUnitTypes();

} // namespace yz::gui
