// The program entry: sets up the application and its windows and runs the message loop until
// "Cancel" in the start dialog or the shutdown that "Close" starts ends it.

#include <QApplication>
#include <clocale>

#include "toolkit/pictures.h"
#include "ui/vorlent_app.h"

int main(int, char** argv) {
    // The program reads no command line: the toolkit is not handed one either.
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};

    std::setlocale(LC_ALL, "");
    QApplication application(argumentCount, arguments);
    // The program ends only through "Cancel" or the shutdown, never by hiding a window.
    QApplication::setQuitOnLastWindowClosed(false);

    vorlent::VorlentApp vorlent(vorlent::AppParts::ofThisMachine());
    QApplication::setWindowIcon(vorlent::toolkit::programIcon());
    vorlent.start();
    QApplication::exec();
    return 0;
}
