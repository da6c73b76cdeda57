#pragma once
// Counts the files of a folder and of everything below it by the keys of their names
// (type_key.h): how many, their sizes and their size on disk, and the largest of each key with
// their folders. The folder is listed anew, on several threads: each takes a folder from a
// small shared queue and walks it depth first, handing a subfolder to the queue while it has
// room, so the listings open at once stay near threads x (queue + depth). A file with several
// links counts as a file at every link and with its bytes once, at the link of the smallest
// folder path and name, whichever thread met which link first. Nothing is read but names and
// statuses.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/threads/thread_starter.h"

namespace vorlent {

// One of the largest files of a key or a type.
struct TypedFile {
    std::string name;                           // as listed
    std::shared_ptr<const std::string> folder;  // its folder's path text ("C:\a\b")
    std::int64_t size = 0;
    std::int64_t diskBytes = 0;
};

inline constexpr std::size_t kLargestTypedFiles = 20;

// The files of one key.
struct KeyTally {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t diskBytes = 0;
    std::vector<TypedFile> largest;  // at most kLargestTypedFiles, largest first once counted

    // Takes in a file's bytes (files are counted apart: a file with several links counts at
    // every link, its bytes at one), keeping the largest (a heap of the smallest first while
    // counting).
    void addBytes(std::string_view name, const std::shared_ptr<const std::string>& folder,
                  std::int64_t size, std::int64_t diskBytes);
    void merge(KeyTally&& other);
    // Orders the largest largest first, equal sizes by name and folder.
    void finish();
};

// Hashes a key and its views alike, so that a name's key is looked up without a copy.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
        return std::hash<std::string_view>{}(key);
    }
};

// By key; the empty key holds the names without an extension.
using KeyTallies = std::unordered_map<std::string, KeyTally, KeyHash, std::equal_to<>>;

struct TypeCountResult {
    bool folderRead = false;  // false: the folder could not be listed (gone since the scan)
    bool stopped = false;     // the count was ended before it was done
    KeyTallies tallies;
    std::int64_t files = 0;
};

class TypeCount {
public:
    // The folder by its native path, shown as that path text; threads 1 lists on the calling
    // thread alone; a thread that cannot be started leaves the count to those it has.
    TypeCount(FileSystem& fileSystem, std::string nativeFolder, std::string folderText,
              unsigned threads, ThreadStarter& starter);

    // Counts until done or until the stop is asked for; the files counted so far go to the
    // progress counter now and then.
    TypeCountResult run(const std::atomic<bool>& stop, std::atomic<std::int64_t>& filesCounted);

private:
    FileSystem& fileSystem_;
    std::string nativeFolder_;
    std::string folderText_;
    unsigned threads_;
    ThreadStarter& starter_;
};

}  // namespace vorlent
