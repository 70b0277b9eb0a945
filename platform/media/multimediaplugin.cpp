// The multimedia module's entry: what QPluginLoader instantiates when the program first needs
// a player or a speech output.
#include "media/audiosink.h"
#include "media/multimediamodule.h"
#include "media/qtbackend.h"

#include <QObject>

namespace yz::media {

class MultimediaPlugin : public QObject, public MultimediaModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID YZ_MULTIMEDIA_MODULE_IID)
    Q_INTERFACES(yz::media::MultimediaModule)

public:
    // Before any media object of the process: speech's output and the players share the one
    // back end Qt picks with the first of them.
    MultimediaPlugin() { forceGStreamerBackend(); }

    std::unique_ptr<MediaBackend> createPlayer() override { return std::make_unique<QtMediaBackend>(); }
    std::unique_ptr<speech::AudioOutput> createAudioOutput() override { return makeAudioSink(); }
};

} // namespace yz::media

#include "multimediaplugin.moc"
