#pragma once
#include <QByteArray>
#include <QString>

namespace yz::gui {
// The legacy Chinese byte form of a text (GB18030, a superset of GBK); empty on failure.
QByteArray toGb18030(const QString& s);
} // namespace yz::gui
