#pragma once
// Writes pages stacked top to bottom into one picture file without ever
// holding more than one page in memory. A BMP stores its bottom row first,
// so its pages are produced last to first and each page's rows bottom up.

#include <QImage>
#include <QString>
#include <functional>

namespace yz::office {

// Largest file written (the format's size fields are 32 bits).
inline constexpr qint64 kMaxBmpBytes = 2ll * 1024 * 1024 * 1024 - 1;

// `page(i)` yields page i (0-based) at `width` x `pageHeight`; the file only
// appears at `path` when every byte was written (atomic replace).
bool writeStackedBmp(const QString& path, int width, int pageHeight, int pages, const std::function<QImage(int)>& page);

// The same as a PNG (24-bit, rows compressed as they come): pages are produced first to last,
// one at a time.
bool writeStackedPng(const QString& path, int width, int pageHeight, int pages, const std::function<QImage(int)>& page);

} // namespace yz::office
