#pragma once
// The file operations that writing a report takes: create a file anew, open an existing one
// to add to its end after cutting off an old end-of-file mark, write, close. Every operation
// gives 0 or the system's error number, so that the writer can name what went wrong. The
// program writes real files (LinuxReportFiles); tests hold the files in memory.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorlent {

// One open report file. Writes go to its end.
class ReportFile {
public:
    virtual ~ReportFile() = default;

    // Writes every byte, or returns the error that stopped it (what went before stays).
    virtual int write(std::string_view bytes) = 0;
    // The file's size in bytes and up to count of its last bytes; only for a file opened
    // with ReportFiles::openExisting.
    virtual int readTail(std::size_t count, std::int64_t& size, std::string& tail) = 0;
    // Cuts the file off at that size; only for a file opened with openExisting.
    virtual int truncate(std::int64_t size) = 0;
    // Closes the file; called once, last.
    virtual int close() = 0;
};

// What stands at a report file's name. A file that is not a regular file (a fifo, a terminal,
// a device) has no end to add to and no content to look back on: whatever is written goes
// to its reader from the first byte.
enum class ReportFileKind { Missing, Regular, Other };

// A file just opened, or the error that kept it shut.
struct OpenedReportFile {
    std::unique_ptr<ReportFile> file;
    int error = 0;
};

class ReportFiles {
public:
    virtual ~ReportFiles() = default;

    // What stands at that name now (a link counts as what it leads to).
    virtual ReportFileKind kindOf(const std::string& name) = 0;
    // Creates the file empty, replacing an existing file of that name.
    virtual OpenedReportFile create(const std::string& name) = 0;
    // Opens an existing file for reading its end and writing after it.
    virtual OpenedReportFile openExisting(const std::string& name) = 0;
    // Opens a file that is not a regular file for writing only: nothing is made, cut or read.
    virtual OpenedReportFile openOther(const std::string& name) = 0;
};

}  // namespace vorlent
