#pragma once
// Writes pages stacked top to bottom into one 24-bit BMP without ever
// holding more than one page in memory: a BMP stores its bottom row first,
// so pages are produced last to first and each page's rows bottom up.

#include <QImage>
#include <QString>
#include <functional>

namespace yz::office {

// Largest file written (the format's size fields are 32 bits).
inline constexpr qint64 kMaxBmpBytes = 2ll * 1024 * 1024 * 1024 - 1;

// `page(i)` yields page i (0-based) at `width` x `pageHeight`; the file only
// appears at `path` when every byte was written (atomic replace).
bool writeStackedBmp(const QString &path, int width, int pageHeight, int pages,
                     const std::function<QImage(int)> &page);

}  // namespace yz::office
