#pragma once
// The rest of a folder read into memory, for a listing that gives up its descriptor: it can
// then still be listed to the end without one.

#include <cstddef>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/fs/folder_entries.h"

namespace vorlent {

class FolderInMemory {
public:
    // Reads the entries that the pattern admits: first those of the records not yet listed
    // from the last read, then, unless the folder was read to its end, the rest of the folder
    // from its descriptor.
    void readRest(int folder, const char* records, std::size_t length, bool atEnd,
                  const NamePattern& pattern);

    // Fetches the next entry read; false at the end. Its name stays valid as long as this.
    bool next(DirEntry& entry);

private:
    // An entry whose name lies in names_.
    struct KeptEntry {
        std::size_t nameOffset;
        std::size_t nameLength;
        DirEntry entry;
    };

    void keepRecords(int folder, const char* records, std::size_t length,
                     const NamePattern& pattern);

    std::vector<char> names_;
    std::vector<KeptEntry> entries_;
    std::size_t position_ = 0;
};

}  // namespace vorlent
