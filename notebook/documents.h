#pragma once
// The document in the editor and the file commands that act on it as a whole, plus what every
// store window shares: the list line of a document, the list fill with its counters, and the
// place of the saving status line.
#include <QByteArray>
#include <QString>

#include <optional>

namespace yz {
class PrivateStore;
}
namespace yz::gui {
class Window;
class Unit;
}
namespace yz::office {
class OfficeUnit;
}

namespace yz::notebook {

// ---- program-wide values (reset at the start and the end of every run)

// 1 once an OLE object was inserted in this run; only the wording of 保存's "nothing changed".
extern int gOleSaveFlag;
// Date and time captured when SaveWindow opened; what a save writes into `time`.
extern QString gSaveTime;
// The counters shown by the store windows.
extern int gTotalCount;
extern int gDeletedCount;
extern int gAvailableCount;
// Identity of the record gCurrentDocumentName came from or went to ("" with the name, or when
// unknown). A save in place writes only into the record with this identity.
extern QByteArray gCurrentDocumentId;

// Sets gCurrentDocumentName together with the record identity it belongs to.
void setCurrentDocument(const QString& name, const QByteArray& recordId);

// ---- the document in the editor

// MainWindow's editor 办公组件1 and the hidden last-saved copy 办公组件2 (null without MainWindow).
office::OfficeUnit* mainEditor();
// The copy takes a refreshed image only when it is asked for here, so reach it through
// lastSavedCopy(), never by its unit name.
office::OfficeUnit* lastSavedCopy();
// The change test: the editor's byte image differs from the last-saved copy's.
bool documentChanged();
// The copy takes the editor's image as it is now.
void refreshLastSavedCopy();
// A new blank document in the editor, the copy refreshed from it, no store name.
void startBlankDocument();
// Before another document replaces a changed one: the two questions of 打开. True when the
// editor's document may go (it was saved, or the user drops its changes).
bool mayReplaceChangedDocument();

// ---- shared by the store windows

// One line of a document list: the name, seven blanks, the save time.
struct DocumentListLine {
    QString fn;
    QString time;
    QString text() const;
};
// The name in a list line: everything before its first blank.
QString nameFromListLine(const QString& line);
// Appends the live documents of the store, in store order, to `list`. With `counters` the three
// counters are recomputed and written into that window's labels 标签5, 标签7 and 标签10. Leaves
// the store past its last record.
void fillLiveDocumentList(gui::Unit& list, gui::Window* counters = nullptr);
// Recomputes the three counters in one pass over the store, listing nothing. Leaves the store
// past its last record.
void recountDocuments();
// Writes the three counters into a window's counter labels.
void showDocumentCounters(gui::Window& w);
// The byte image of the current record's document, read to load it into an editor or a preview.
// A value that does not open (damaged in the files) is reported ("文件已损坏，无法打开！") and
// gives nothing: a damaged document is never shown as an empty one.
std::optional<QByteArray> readDocumentToLoad(PrivateStore& s);
// Top of the saving status line (and of the media player's hang strip).
int computeStripTop();
// The saving status line on MainWindow.
void showSavingStatus();
void clearSavingStatus();

// ---- the file commands
void newDocument();
void closeDocument();
void openDocument();
void saveDocument();
void saveDocumentAs();
void insertOleObject();
void exitWithSaveQuestion();

// ---- windows
inline constexpr const char* kSaveWindow = "SaveWindow";
inline constexpr const char* kOpenWindow = "OpenWindow";
void registerSaveWindow();
void registerOpenWindow();

// Everything of this file at program start: the save, open, file-manager and recycle-bin
// windows, the commands and the change test for MainWindow, the reset of the values above.
void registerDocumentWindows();

}  // namespace yz::notebook
