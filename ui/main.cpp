// The program entry: sets up the application and its windows and runs the message loop until
// "Cancel" in the start dialog or the shutdown that "Close" starts ends it. With arguments it
// writes a report from the command line instead, without any window and without a display.

#include <QApplication>
#include <clocale>

#include "session/report/report_command.h"
#include "toolkit/pictures.h"
#include "ui/vorlent_app.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc > 1)
        return vorlent::runReportCommandOnThisMachine(argc, argv);

    // The windows read no command line: the toolkit is not handed one either.
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication application(argumentCount, arguments);
    // The program ends only through "Cancel" or the shutdown, never by hiding a window.
    QApplication::setQuitOnLastWindowClosed(false);

    vorlent::VorlentApp vorlent(vorlent::AppParts::ofThisMachine());
    QApplication::setWindowIcon(vorlent::toolkit::programIcon());
    vorlent.start();
    QApplication::exec();
    return 0;
}
