// The real program for the smoke test, with one difference: the duplicate files dialog's
// search waits at the drive's root until the file named by its one argument exists, so that
// the test can look at the dialog while a retrieval is under way. Everything else is the
// machine's, as in the program itself.
// Usage: vorlent_held_search RELEASE_FILE

#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <clocale>
#include <memory>
#include <string>
#include <thread>

#include "engine/fs/linux_dup_dialog_file_system.h"
#include "tests/support/forwarding_dup_dialog_file_system.h"
#include "toolkit/pictures.h"
#include "ui/vorlent_app.h"

namespace {

// Holds every search at its root until the release file exists.
class HeldSearch final : public vorlent::testsupport::ForwardingDupDialogFileSystem {
public:
    HeldSearch(std::unique_ptr<vorlent::DupDialogFileSystem> inner, std::string releaseFile)
        : ForwardingDupDialogFileSystem(*inner),
          inner_(std::move(inner)),
          releaseFile_(std::move(releaseFile)) {}

    std::unique_ptr<vorlent::SearchFolder> openSearchRoot(const std::string& folder) override {
        while (::access(releaseFile_.c_str(), F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ForwardingDupDialogFileSystem::openSearchRoot(folder);
    }

private:
    std::unique_ptr<vorlent::DupDialogFileSystem> inner_;
    std::string releaseFile_;
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc != 2)
        return 2;
    const std::string releaseFile = argv[1];
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication application(argumentCount, arguments);
    QApplication::setQuitOnLastWindowClosed(false);

    vorlent::AppParts parts = vorlent::AppParts::ofThisMachine();
    parts.duplicateFileSystem =
        std::make_unique<HeldSearch>(std::move(parts.duplicateFileSystem), releaseFile);
    vorlent::VorlentApp vorlent(std::move(parts));
    QApplication::setWindowIcon(vorlent::toolkit::programIcon());
    vorlent.start();
    QApplication::exec();
    return 0;
}
