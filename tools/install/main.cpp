// yzinstall settings <runfolder> | yzinstall store <runfolder>
#include "installer.h"

#include <QCoreApplication>
#include <QTextStream>

#ifndef YZ_VERSION_LABEL
// The build may set the label written into the account record; without it, every store gets "v0".
#define YZ_VERSION_LABEL "v0"
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // Exactly one command word and one folder are required; anything else prints usage and exits
    // 2, a code that no outcome uses.
    if (args.size() != 3 || (args[1] != QLatin1String("settings") && args[1] != QLatin1String("store"))) {
        err << "usage: yzinstall settings <runfolder>\n"
               "       yzinstall store <runfolder>\n";
        return 2;
    }
    const auto r = args[1] == QLatin1String("settings")
        ? yz::install::installSettings(args[2])
        : yz::install::installStore(args[2], QStringLiteral(YZ_VERSION_LABEL));
    err << r.message << '\n';
    // Exit 0 means the file or files exist afterwards, whether just made or already there; 1 means
    // refused; 3 means failed.
    switch (r.outcome) {
    case yz::install::Outcome::Made:
    case yz::install::Outcome::AlreadyThere: return 0;
    case yz::install::Outcome::Refused: return 1;
    case yz::install::Outcome::Failed: return 3;
    }
    return 3;
}
