#include "net/browser.h"
#include "notebookmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The weather page's web engine must be set up before the application object exists.
    yz::net::prepareWebEngine();
    QApplication app(argc, argv);
    return yz::notebook::notebookMain();
}
