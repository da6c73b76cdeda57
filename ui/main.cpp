// The program entry: sets up the application and its windows and runs the message loop until
// "Cancel" in the start dialog or the shutdown that "Close" starts ends it. With --open FILE
// alone the windows open on the scan in an export file instead of the start dialog. With any
// other arguments it works from the command line, without any window and without a display.

#include <QApplication>
#include <clocale>
#include <cstring>
#include <optional>
#include <string>

#include "session/report/report_command.h"
#include "session/scan/scan_file.h"
#include "toolkit/message_boxes.h"
#include "toolkit/pictures.h"
#include "ui/vorlent_app.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const bool openFile = argc == 3 && std::strcmp(argv[1], "--open") == 0;
    if (argc > 1 && !openFile)
        return vorlent::runReportCommandOnThisMachine(argc, argv);

    // The windows read no command line: the toolkit is not handed one either.
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication application(argumentCount, arguments);
    // The program ends only through "Cancel" or the shutdown, never by hiding a window.
    QApplication::setQuitOnLastWindowClosed(false);

    vorlent::AppParts parts = vorlent::AppParts::ofThisMachine();
    if (openFile) {
        // A file that cannot be read opens no window at all, half-filled or empty.
        std::string problem;
        const std::optional<vorlent::ScanFile> file = vorlent::readScanFile(argv[2], problem);
        if (file) {
            parts.scanFile = vorlent::addScanFile(parts, *file);
            if (!parts.scanFile)
                problem = std::string(argv[2]) + ": no drive letter is left for the scan";
        }
        if (!parts.scanFile) {
            vorlent::toolkit::QtMessageBoxes().showPlainMessage(QString::fromStdString(problem));
            return vorlent::kCommandMisused;
        }
    }
    vorlent::VorlentApp vorlent(std::move(parts));
    QApplication::setWindowIcon(vorlent::toolkit::programIcon());
    vorlent.start();
    QApplication::exec();
    return 0;
}
