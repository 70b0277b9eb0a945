// What the install step does in a run folder: the settings file and the installed store.
// Neither is ever overwritten: both may hold the user's own data.
#pragma once

#include <QString>

namespace yz::install {

enum class Outcome {
    Made, // the file(s) were written
    AlreadyThere, // left as they were
    Refused, // a half store (one file of the pair) or no settings file: nothing written
    Failed, // the operating system refused; nothing left behind
};

struct Result {
    Outcome outcome;
    QString message; // for the person running the tool; never holds a secret
};

// <runFolder>/yzlib/yzbox.ini with the default settings, owner-only.
Result installSettings(const QString& runFolder);

// <runFolder>/yzlib/msdb32.dll and msdb32.edt, sealed under the access password of the
// settings file, with the account record: the default-account text as login name, the
// same text (hashed) as password, and versionLabel as bz.
Result installStore(const QString& runFolder, const QString& versionLabel);

} // namespace yz::install
