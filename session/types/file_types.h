#pragma once
// The rows of the file types window: the keys of a count (type_count.h) grouped by the type
// their names mean, as the type names (the shared MIME database, in the windows) tell it from
// the name alone, never from the contents. One row per type, with its extensions, the number of
// files, their size and size on disk and their share of the folder; the names without an
// extension and the extensions no type claims make a row each.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/types/type_count.h"

namespace vorlent {

// What a name's key means.
struct TypeName {
    std::string id;       // the type's own name ("image/jpeg"); empty: no type claims it
    std::string comment;  // what the user reads ("JPEG image")
    std::string suffix;   // the extension the type matched ("jpg", "tar.gz"); the key if none
};

class FileTypeNames {
public:
    virtual ~FileTypeNames() = default;
    // The type of a file whose name ends in "." and the key (never empty). Called from the
    // counting thread.
    virtual TypeName typeOf(std::string_view key) = 0;
};

enum class TypeRowKind : std::uint8_t { Type, NoExtension, UnknownExtension };

struct FileTypeRow {
    TypeRowKind kind = TypeRowKind::Type;
    std::string id;                       // the type's own name; empty for the two groups
    std::string name;                     // the type's name, or the group's
    std::vector<std::string> extensions;  // as the names bear them, lower case first, sorted
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t diskBytes = 0;
    double share = 0;                // of the folder's bytes, 0 to 1
    std::vector<TypedFile> largest;  // largest first
};

inline constexpr std::string_view kNoExtensionRow = "No extension";
inline constexpr std::string_view kUnknownExtensionRow = "Unknown extension";

// The rows of the tallies, largest size first (equal sizes by name). The tallies are emptied.
std::vector<FileTypeRow> groupFileTypes(KeyTallies& tallies, FileTypeNames& names);

// The columns of the window, in order, and how rows sort by each.
enum class TypeColumn { Name, Extensions, Files, Size, SizeOnDisk, Share };
inline constexpr int kTypeColumns = 6;
// Sorts by that column, ascending or descending; ties by name, then id.
void sortFileTypes(std::vector<FileTypeRow>& rows, TypeColumn column, bool descending);

// "jpg, jpeg, JPG": the extensions as one text, cut with ", ..." after that many.
std::string extensionsText(const FileTypeRow& row, std::size_t most = 8);

}  // namespace vorlent
