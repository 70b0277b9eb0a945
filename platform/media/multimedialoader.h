#pragma once
// Loads the multimedia module (media/multimediamodule.h) once per process, from the program's
// folder, when the first player or speech output is asked for. Only the window thread asks.
#include <QString>

namespace yz::media {

class MultimediaModule;

// The file of the module, looked for in the program's folder.
inline constexpr const char* kMultimediaModuleFile = "libyzmultimedia.so";
// Where the module is looked for instead of the program's folder (tests, which run from a
// folder of their own); counts until the module is loaded, and a failed load is tried again.
void setMultimediaModuleFolder(const QString& folder);
// Loads the module now, which the first player or speech output does otherwise; false with the
// loader's reason when it cannot be loaded.
bool loadMultimediaModule(QString* error = nullptr);
// The module; null when it cannot be loaded, and then every medium is turned down and speech
// finds no audio device.
MultimediaModule* multimediaModule();

} // namespace yz::media
