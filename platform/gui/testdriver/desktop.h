#pragma once
// A made-up desktop for one test: the XDG folders where the programs look up which application
// opens a type of file point into a folder of its own, with or without a viewer for plain text,
// so a test never depends on what the machine it runs on has installed.
#include <QByteArray>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace yz::gui::test {

class DesktopFixture {
public:
    explicit DesktopFixture(bool withTextViewer);
    ~DesktopFixture();
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

private:
    QTemporaryDir root_;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

} // namespace yz::gui::test
