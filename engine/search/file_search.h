#pragma once
// The search for every file of a name on a drive, below the duplicate files dialog: the files of
// the root folder, then below each of its subfolders in the folder's own order, depth first, a
// folder's own files before those of its subfolders and everything below one subfolder before
// its next sibling. Each folder is read once; subfolders are opened relative to their parent,
// so no path limit applies, and no depth limit either (no recursion).
//
// The stop test: once the files found reach the stop count, the file that reached it is the
// last. The search on one thread then reads its folder no further and opens no other folder; on
// several threads the folders are read ahead of that order, but the files are taken in it and
// end with the same one, and the work ahead is abandoned as soon as it is taken. Without a stop
// count the whole drive is searched. On any number of threads the files are those of the search
// on one thread, in the same order.
//
// A folder that cannot be read gives no files and is not descended into; the search goes on
// with the entry after it. A file that has gone between the folder's read and its details is
// not found.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/threads/thread_starter.h"

namespace vorlent {

// Which file names the search looks for.
class FileNameTest {
public:
    virtual ~FileNameTest() = default;
    virtual bool wanted(std::string_view name) const = 0;
};

struct FileSearchRequest {
    std::string root;  // the native path of the volume's root
    const FileNameTest& names;
    // The search ends with the file that brings the files found to this many; none: the whole
    // drive is searched.
    std::optional<std::int64_t> stopCount;
    // For watching: called once, on the thread that took the file that reached the stop count,
    // after every thread of the search was told to end.
    std::function<void()> stopped;
};

struct FoundFile {
    std::string name;            // as listed
    std::string relativeFolder;  // its folder's names from the root, joined by "/"; empty: root
    SearchFileDetails details;
};

struct FileSearchResult {
    std::vector<FoundFile> files;    // in the search's order
    std::int64_t foldersOpened = 0;  // up to the stop: the root included, and those that failed
    bool cut = false;                // the search was told to end before it was done
};

// Searches as the request says. cut is asked after every entry (and before every folder is
// opened), from any of the search's threads; once it holds, the search ends at once and its
// result is marked cut. threads > 1 searches on that many threads, the calling one among them;
// starter starts the others. Should the threads run out of descriptors, the search on one
// thread, which gives some up and opens those folders again, does it all anew.
FileSearchResult SearchFiles(DupDialogFileSystem& fileSystem, const FileSearchRequest& request,
                             const std::function<bool()>& cut, unsigned threads = 1,
                             ThreadStarter& starter = systemThreads());

}  // namespace vorlent
