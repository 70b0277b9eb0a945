// What yz_store_op and the tests that kill it agree on.
#pragma once

#include <QByteArray>
#include <QString>

namespace yz::storeop {

inline const QByteArray kPassword("13579246801");
inline const QString kAlias = QStringLiteral("data");
// The path the helper looks for once its start is done: a mark in a trace, never a real file.
inline constexpr const char* kMarkerPath = "/yz-store-op-begins";

// The image a document of this name is saved with: large enough that copies and commits take
// several system calls, and telling apart every name.
inline QByteArray documentImage(const QByteArray& name)
{
    QByteArray out = "image of " + name + ":";
    const QByteArray unit = name.toHex() + "-";
    while (out.size() < 96 * 1024)
        out += unit;
    return out;
}

} // namespace yz::storeop
