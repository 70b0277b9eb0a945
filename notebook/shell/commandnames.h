#pragma once
// Every name a routine is registered, run or listed under, bound once here: the menus, the
// toolbar, the player's buttons and the code that registers the routines all spell a name
// through these constants, so a misspelt one fails to compile instead of running nothing.
namespace yz::notebook::cmd {

// ---- the document as a whole (documents.cpp)
inline constexpr const char* kNewDocument = "newDocument";
inline constexpr const char* kCloseDocument = "closeDocument";
inline constexpr const char* kOpenDocument = "openDocument";
inline constexpr const char* kSaveDocument = "saveDocument";
inline constexpr const char* kSaveDocumentAs = "saveDocumentAs";
inline constexpr const char* kInsertOleObject = "insertOleObject";
inline constexpr const char* kExitWithSaveQuestion = "exitWithSaveQuestion";
// The question "does the editor hold unsaved edits?"
inline constexpr const char* kDocumentChanged = "documentChanged";
// The store's lock and the check of its files, which need no key, begun while the login window
// is made (storeaccess.cpp).
inline constexpr const char* kBeginStoreChecks = "beginStoreChecks";

// ---- MainWindow's own routines (mainwindow.cpp)
inline constexpr const char* kExitFromMenu = "exitFromMenu";
inline constexpr const char* kExitFromTray = "exitFromTray";
inline constexpr const char* kRestoreFromTray = "restoreFromTray";
inline constexpr const char* kShowAboutFromTray = "showAboutFromTray";
inline constexpr const char* kDismissTrayMenu = "dismissTrayMenu";
inline constexpr const char* kShowAbout = "showAbout";
inline constexpr const char* kOpenAccountWindow = "openAccountWindow";
inline constexpr const char* kOpenFileManager = "openFileManager";
inline constexpr const char* kOpenRecycleBin = "openRecycleBin";
inline constexpr const char* kOpenPlayer = "openPlayer";
inline constexpr const char* kOpenSpeechWindow = "openSpeechWindow";
inline constexpr const char* kOpenSpeechToFile = "openSpeechToFile";
inline constexpr const char* kOpenErrorReport = "openErrorReport";
inline constexpr const char* kOpenContactWindow = "openContactWindow";
inline constexpr const char* kOpenTimeService = "openTimeService";
inline constexpr const char* kOpenWeather = "openWeather";
inline constexpr const char* kOpenInsertPictureWindow = "openInsertPictureWindow";
inline constexpr const char* kOpenSpeechInstaller = "openSpeechInstaller";
inline constexpr const char* kOpenHelp = "openHelp";
inline constexpr const char* kShowUpgradeNotice = "showUpgradeNotice";
inline constexpr const char* kStartCalculator = "startCalculator";
inline constexpr const char* kOpenWebBrowser = "openWebBrowser";

// ---- backup (backupcommands.cpp)
inline constexpr const char* kBackupStore = "backupStore";
inline constexpr const char* kRestoreStore = "restoreStore";

// ---- printing and export (exportcommands.cpp)
inline constexpr const char* kPrintDocument = "printDocument";
inline constexpr const char* kExportPageAsBitmap = "exportPageAsBitmap";
inline constexpr const char* kSavePageAsPicture = "savePageAsPicture";
inline constexpr const char* kExportEditorSnapshot = "exportEditorSnapshot";

// ---- editing (editcommands.cpp)
inline constexpr const char* kPageSetup = "pageSetup";
inline constexpr const char* kUndoEdit = "undoEdit";
inline constexpr const char* kInsertPictureDirect = "insertPictureDirect";
inline constexpr const char* kInsertBackgroundPicture = "insertBackgroundPicture";
inline constexpr const char* kRemoveBackgroundPicture = "removeBackgroundPicture";
inline constexpr const char* kInsertPageNumber = "insertPageNumber";
inline constexpr const char* kInsertTime = "insertTime";
inline constexpr const char* kSetWatermark = "setWatermark";
inline constexpr const char* kInsertSpecialSymbol = "insertSpecialSymbol";
inline constexpr const char* kInsertHeader = "insertHeader";
inline constexpr const char* kDeleteHeader = "deleteHeader";
inline constexpr const char* kInsertFooter = "insertFooter";
inline constexpr const char* kDeleteFooter = "deleteFooter";
inline constexpr const char* kPreviewPrint = "previewPrint";
inline constexpr const char* kDefineTable = "defineTable";
inline constexpr const char* kMergeTableCells = "mergeTableCells";
inline constexpr const char* kInsertTableRow = "insertTableRow";
inline constexpr const char* kInsertTableColumn = "insertTableColumn";
inline constexpr const char* kDeleteTableRow = "deleteTableRow";
inline constexpr const char* kDeleteTableColumn = "deleteTableColumn";

// ---- the player's play list (playlist*.cpp, bound by playerwindow.cpp)
inline constexpr const char* kAddMediaFiles = "addMediaFiles";
inline constexpr const char* kAddFilesViaMenu = "addFilesViaMenu";
inline constexpr const char* kOpenAutoAddWindow = "openAutoAddWindow";
inline constexpr const char* kOpenAutoAddViaMenu = "openAutoAddViaMenu";
inline constexpr const char* kRemoveSelectedEntry = "removeSelectedEntry";
inline constexpr const char* kRemoveEntryViaMenu = "removeEntryViaMenu";
inline constexpr const char* kMoveEntryUp = "moveEntryUp";
inline constexpr const char* kMoveEntryDown = "moveEntryDown";
inline constexpr const char* kClearPlayList = "clearPlayList";
inline constexpr const char* kClearPlayListViaMenu = "clearPlayListViaMenu";
inline constexpr const char* kFilterInvalidEntries = "filterInvalidEntries";
inline constexpr const char* kFilterViaMenu = "filterViaMenu";
inline constexpr const char* kCancelFilter = "cancelFilter";
inline constexpr const char* kShowListMenu = "showListMenu";
inline constexpr const char* kShowFileMenu = "showFileMenu";
inline constexpr const char* kLoadPlayList = "loadPlayList";
inline constexpr const char* kSavePlayList = "savePlayList";
inline constexpr const char* kCopyEntryFile = "copyEntryFile";
inline constexpr const char* kMoveEntryFile = "moveEntryFile";
inline constexpr const char* kDeleteEntryFile = "deleteEntryFile";
inline constexpr const char* kOpenRenameWindow = "openRenameWindow";

} // namespace yz::notebook::cmd
