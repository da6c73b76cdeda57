#pragma once
// What the program's windows work with. The program entry hands in the machine's file system,
// drives and clock; tests hand in their own fixtures, so that every window can be driven
// without a user and without the machine's volumes.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "engine/fs/cleanup_file_system.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/scan/clock.h"
#include "toolkit/desktop_opener.h"
#include "toolkit/message_boxes.h"

namespace vorlent {

class Tsaveform;
class TDupFileInfo;
struct ScanFileDrive;

// The application's own settings, made at start-up.
struct ApplicationSettings {
    QString title = QStringLiteral("Hadrin's Vorlent");
    // The help file the help viewer is asked for; a name only, the viewer resolves it.
    QString helpFile = QStringLiteral("vorlent.hlp");
};

// Ends the message loop; the program then ends with that exit code.
using ExitRequest = std::function<void(int exitCode)>;

struct WindowServices {
    ScanModel& model;
    FileSystem& fileSystem;
    const DriveTable& drives;
    const ValueFormat& format;
    const Clock& clock;
    toolkit::MessageBoxes& messageBoxes;
    ApplicationSettings& settings;
    Tsaveform& saveform;
    TDupFileInfo& DupFileInfo;
    ExitRequest exit;
    toolkit::DesktopOpener& desktop;
    // The mount point of every mounted file system, read at start.
    const std::vector<std::string>& mountPoints;
    CleanUpFileSystem* spaceFileSystem = nullptr;
    const TrashPlaces* trashPlaces = nullptr;
    // The drive of the scan file the windows were opened on; none without one.
    const ScanFileDrive* scanFile = nullptr;
};

}  // namespace vorlent
