#pragma once
// Where a program finds its files. Every fixed path of the programs is written the old way,
// "\yzlib\msdb32.dll", relative to the run folder; runPath() turns it into a real path.
#include <QString>

namespace yz {

// The run folder: $YZ_RUN_FOLDER when set and not empty, else the folder of the executable.
// An override set by setRunFolderOverride() wins over both (tests run several programs in one
// process, each on its own fixture folder).
QString runFolder();
void setRunFolderOverride(const QString& folder); // "" removes the override

// "\yzlib\bgimg\3.bmp" -> runFolder() + "/yzlib/bgimg/3.bmp". Backslashes become slashes,
// repeated separators collapse, and "." / ".." components are refused (the result stays inside
// the run folder: an empty string is returned for a path that would leave it).
QString runPath(const QString& fixedPath);
QString runPathIn(const QString& folder, const QString& fixedPath);

} // namespace yz
