#include "media/multimedialoader.h"

#include "media/multimediamodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include <memory>

namespace yz::media {

namespace {

struct ModuleState {
    QString folder; // empty: the program's folder
    bool tried = false;
    MultimediaModule* module = nullptr;
    // Never deleted: Qt Multimedia keeps its back end and device watchers to the end.
    QPluginLoader* loader = nullptr;
    QString error;
};

ModuleState& moduleState()
{
    static ModuleState state;
    return state;
}

} // namespace

MultimediaModule* multimediaModule()
{
    ModuleState& m = moduleState();
    if (m.tried)
        return m.module;
    m.tried = true;
    const QString folder = m.folder.isEmpty() ? QCoreApplication::applicationDirPath() : m.folder;
    const QString file = QDir(folder).filePath(QString::fromLatin1(kMultimediaModuleFile));
    auto loader = std::make_unique<QPluginLoader>(file);
    m.module = qobject_cast<MultimediaModule*>(loader->instance());
    if (!m.module) {
        m.error = file + QStringLiteral(": ") + loader->errorString();
        qWarning("No medium plays and speech stays silent: %s", qPrintable(m.error));
        return nullptr;
    }
    m.loader = loader.release();
    return m.module;
}

void setMultimediaModuleFolder(const QString& folder)
{
    ModuleState& m = moduleState();
    m.folder = folder;
    if (!m.module)
        m.tried = false; // a failed load is tried again in the new folder
}

bool loadMultimediaModule(QString* error)
{
    const bool loaded = multimediaModule() != nullptr;
    if (!loaded && error)
        *error = moduleState().error;
    return loaded;
}

} // namespace yz::media
