#pragma once
// Writes a scan in the ncdu JSON export format (version 1.2), as it goes: one folder is
// opened, its files and subfolders follow in listing order, and it is closed, so the writer
// holds no more than one buffer of output whatever the size of the tree. Other tools (ncdu,
// gdu, scripts) read the file; so does ExportReader.
//
//   [1,2,{metadata},
//   [{root's info},{a file},[{a folder},{its file}],...]]

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorlent {

// The drive the scan was made of, under a metadata key of the program's own, which other
// readers pass over: what the drive figures page shows of it when the file is opened.
struct ExportDrive {
    char letter = 'c';
    std::string rootText;    // the root's caption: "C:\" or, for a directory, "C:\home\me"
    std::string mountPoint;  // native path of the volume's root
    std::string fileSystemName;
    std::int64_t driveSize = -1;
    std::int64_t driveFree = -1;
    std::int64_t clusterSize = 0;
};

struct ExportMetadata {
    std::string programName;
    std::string programVersion;
    std::int64_t timestamp = 0;  // seconds since the epoch
    std::optional<ExportDrive> drive;
};

// One file or folder of the export. Absent numbers are 0 to a reader, so only what is known
// and not 0 is written.
struct ExportItem {
    std::string_view name;  // one entry name; for the root, the scanned path
    std::int64_t size = 0;  // apparent size
    std::int64_t allocated = 0;
    std::optional<std::int64_t> modified;  // seconds since the epoch
    std::optional<std::uint64_t> device;   // written where it differs from the folder's
    std::uint64_t inode = 0;
    std::uint32_t linkCount = 1;  // above 1: inode, link count and the hard-link flag
    bool notRegular = false;      // a link, a device, a fifo, a socket
    bool readError = false;       // a folder that could not be listed
    bool otherVolume = false;     // a mount point, not entered
};

class ExportWriter {
public:
    // Takes each piece of output; false when it could not be written, after which nothing
    // more is handed to it.
    using Sink = std::function<bool(std::string_view)>;
    explicit ExportWriter(Sink sink);

    void begin(const ExportMetadata& metadata);
    void openFolder(const ExportItem& folder);
    void file(const ExportItem& file);
    void closeFolder();
    // Files' text made by appendFile, handed on as it is.
    void files(std::string_view text);
    // Closes what is open and hands over the rest; false when any output could not be written.
    bool finish();

    // Appends the text that file() writes for the file, for files() to write later.
    static void appendFile(std::string& out, const ExportItem& file);

private:
    void flushIfFull();
    bool flush();

    Sink sink_;
    std::string buffer_;
    std::size_t openFolders_ = 0;
    bool failed_ = false;
};

}  // namespace vorlent
