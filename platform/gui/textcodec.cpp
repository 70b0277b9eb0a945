#include "gui/textcodec.h"

#include <iconv.h>

namespace yz::gui {

QByteArray toGb18030(const QString& s)
{
    if (s.isEmpty())
        return {};
    QByteArray in = s.toUtf8();
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out(in.size() * 4 + 8, '\0');
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    out.resize(out.size() - qsizetype(dstLeft));
    return out;
}

} // namespace yz::gui
