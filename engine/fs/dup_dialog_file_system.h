#pragma once
// What the duplicate files dialog needs of the file system.
//
// The search reads each folder once, in one pass, telling folders from files by the folder's
// own listing, and reads a file's details only for the names that match: a search of a whole
// drive costs little more than its folders' listings. Subfolders are opened relative to their
// parent's open folder, as the walk opens them: no path limit applies, a symbolic link is never
// followed, and a folder on another volume is never entered.
//
// A file is deleted by the real names it was listed under, never by a text made for display:
// at the moment of the call it is reached again from its volume's root, one folder at a time,
// each relative to the one before, without following a symbolic link and without leaving the
// mount it was listed on, and only while its name still names the very file that was listed
// (the same device, inode and life of the inode: listed_entry_reach.h). Otherwise nothing is
// touched.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/listed_entry.h"

namespace vorlent {

// One entry of a folder as its listing tells it.
struct SearchEntry {
    std::string_view name;  // valid until the next call of next()
    bool isFolder = false;  // a symbolic link is a file, whatever it points at
};

// What the search shows of a file and how it finds the file again.
struct SearchFileDetails {
    std::int64_t size = 0;      // apparent size; 0 for special files
    std::int64_t modified = 0;  // seconds since the epoch
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::uint64_t> mount = std::nullopt;  // where the system tells it
    InodeLife life = {};
};

// Device and inode of a folder, to tell that a folder opened again is the one listed.
struct SearchFolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const SearchFolderIdentity&) const = default;
};

class SearchFolder;

struct SubfolderOpening {
    std::unique_ptr<SearchFolder> folder;  // nullptr when the folder cannot be read
    // The process has no descriptor left: the folder may well be readable.
    bool outOfDescriptors = false;
};

// One open folder. One thread reads it (next, details); once it has been read to its end, its
// subfolders may be opened from several threads at once.
class SearchFolder {
public:
    virtual ~SearchFolder() = default;

    // The next entry in the folder's own order, "." and ".." included; false at the end.
    virtual bool next(SearchEntry& entry) = 0;
    // The details of the file of that name, an entry just read; nothing when it has gone since
    // the folder was read or is a folder now. Details that cannot be read are all 0.
    virtual std::optional<SearchFileDetails> details(std::string_view name) = 0;
    // Opens the subfolder of that name (an entry of this folder) relative to this folder,
    // never through a symbolic link and never on another volume than this folder's.
    virtual SubfolderOpening openSubfolder(std::string_view name) = 0;
    virtual SearchFolderIdentity identity() const = 0;
};

// A file as a search listed it (never a folder).
using ListedFile = ListedEntry;

class DupDialogFileSystem {
public:
    virtual ~DupDialogFileSystem() = default;

    // Opens the root of a search, a volume's root given by its native path; nullptr when it
    // cannot be read.
    virtual std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) = 0;

    // The listed file's attributes (the Attribute bits of file_system.h); -1 when it cannot be
    // reached as described above or no longer is the file listed.
    virtual std::int64_t fileAttributes(const ListedFile& file) = 0;
    // Clears every attribute that can be cleared: gives the owner write permission, to a file
    // of one name only. A file with other names keeps its mode, which would make every other
    // name writable, while removing one name needs no permission of the file's own. False
    // when the file cannot be reached or no longer is the file listed. The listing's record
    // of the file follows the change (a status-change time that tells the inode's life).
    virtual bool clearFileAttributes(ListedFile& file) = 0;
    // Removes the name of the listed file: a link itself, never its target, never a folder,
    // only this one name of a file with several. 0 on success, else an error number; nothing
    // is removed when the file cannot be reached or no longer is the file listed.
    virtual int deleteFile(const ListedFile& file) = 0;
    // False for a volume whose files are not on this machine (the tree of a scan read from an
    // export file): the dialog then offers no deletion there.
    virtual bool deletesIn(const std::string& /*volumeRoot*/) const { return true; }
};

}  // namespace vorlent
