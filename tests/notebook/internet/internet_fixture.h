#pragma once
// What the internet windows' tests share: a run folder with the settings each case needs, fake
// browser units and time-outs: mail steps that succeed get room for a loaded machine, and a case
// that tests a mail time-out sets a short one of its own.
#include "fixture.h"
#include "netwindows.h"

#include "core/settings.h"
#include "net/browser.h"

#include <QDir>
#include <QFile>
#include <map>

namespace nettest {

// Rewrites the run folder's settings file with the defaults and `values` over them.
inline void writeSettings(const nbtest::RunFolder& folder, const std::map<QString, QString>& values)
{
    const QString file = yz::ImplSettings::filePathIn(folder.path());
    QFile::remove(file);
    yz::ImplSettings s = yz::ImplSettings::defaults();
    for (const auto& [key, value] : values)
        s.setValue(key, value);
    s.writeNew(file);
}

inline void prepareInternet(yz::gui::test::Harness& h)
{
    nbtest::prepare(h);
    yz::net::useFakeBrowserUnits();
    yz::notebook::NetTimeouts& t = yz::notebook::netTimeouts();
    t.mail = {10000, 20000};
    // Reads expected to succeed get room for a busy machine; a case that waits for a time-out
    // sets a short one of its own.
    t.web = {10000, 20000, 8 * 1024 * 1024};
    t.timeServerMs = 300;
}

} // namespace nettest
