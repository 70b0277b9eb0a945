#include "media/backend.h"

#include "media/qtbackend.h"

namespace yz::media {

namespace {
BackendFactory& factorySlot()
{
    static BackendFactory f;
    return f;
}
} // namespace

void setBackendFactory(BackendFactory factory)
{
    factorySlot() = std::move(factory);
}

std::unique_ptr<MediaBackend> makeBackend()
{
    if (const BackendFactory& f = factorySlot())
        if (std::unique_ptr<MediaBackend> b = f())
            return b;
    return std::make_unique<QtMediaBackend>();
}

} // namespace yz::media
