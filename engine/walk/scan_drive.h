#pragma once
// The drive a scan walks, resolved from its letter once, as the scan is prepared. The scan
// thread, both walks and the listing of a folder's files take this one value instead of each
// reading the drive back from a path text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"

namespace vorlent {

struct ScanDrive {
    char letter = 0;  // as chosen, in either case
    // "c:\" with the letter as chosen; the scan thread puts the letter in upper case once it
    // has entered the root. It names the tree's root and begins every Top 20 path.
    std::string rootText;
    // The drive table's entry of the letter; none when the letter names no volume.
    std::optional<Drive> drive;
};

// The drive of a letter in either case, its root text as the letter was given.
ScanDrive resolveScanDrive(char letter, const DriveTable& drives);

// Where a walk starts: the root text without its trailing "\" (the text every Top 20 path
// begins with) and the listing of the drive's root; no listing where the letter names no
// volume or the root cannot be listed.
struct WalkStart {
    std::string_view rootPath;  // within the drive's root text
    std::unique_ptr<DirectoryListing> listing;
};
WalkStart openWalkStart(const ScanDrive& drive, FileSystem& fileSystem);

}  // namespace vorlent
