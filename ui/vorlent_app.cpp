#include "ui/vorlent_app.h"

#include <QApplication>

#include "duplicates/dup_file_info.h"
#include "engine/fs/linux_file_system.h"
#include "report/saveform.h"
#include "ui/classic_style.h"
#include "ui/form_look.h"
#include "ui/opener.h"
#include "ui/vorlent_form.h"

namespace vorlent {

AppParts AppParts::ofThisMachine() {
    return {std::make_unique<LinuxFileSystem>(),
            DriveTable::fromMountTable(),
            std::make_unique<SystemClock>(),
            ValueFormat(Separators::fromLocale()),
            std::make_unique<toolkit::QtMessageBoxes>(),
            [](int exitCode) { QCoreApplication::exit(exitCode); }};
}

VorlentApp::VorlentApp(AppParts parts) : parts_(std::move(parts)) {
    // The title names the application to the desktop before any window exists; the help
    // file name waits in the settings until the help viewer is asked for it.
    QCoreApplication::setApplicationName(settings_.title);
    // The windows are laid out pixel by pixel; one look keeps them so on every desktop.
    if (!dynamic_cast<ClassicStyle*>(QApplication::style())) {
        QApplication::setStyle(new ClassicStyle);
    }
    QApplication::setFont(formFont());
    Opener = std::make_unique<TOpener>(
        parts_.drives, parts_.fileSystem->currentDirectory(),
        [this](QPoint openerTopLeft) -> TVorlentForm& { return createMainWindow(openerTopLeft); },
        parts_.exit);
    saveform_ = std::make_unique<Tsaveform>();
    DupFileInfo = std::make_unique<TDupFileInfo>();
}

VorlentApp::~VorlentApp() = default;

void VorlentApp::start() {
    Opener->show();
}

WindowServices VorlentApp::windowServices() {
    return {model_,        *parts_.fileSystem,   parts_.drives, parts_.format,
            *parts_.clock, *parts_.messageBoxes, settings_,     *saveform_,
            *DupFileInfo,  parts_.exit};
}

TVorlentForm& VorlentApp::createMainWindow(QPoint openerTopLeft) {
    VorlentForm = std::make_unique<TVorlentForm>(windowServices(), openerTopLeft);
    return *VorlentForm;
}

}  // namespace vorlent
