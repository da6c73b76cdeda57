#pragma once
// One row of the duplicate files list, how the search makes it, and the order the rows are
// shown in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/value_format.h"
#include "session/duplicates/dup_date_time.h"

namespace vorlent {

struct DupRow {
    std::string name;              // "Name": the file's name in lower case
    std::string location;          // "In Location": its folder in lower case, "c:\" for the root
    std::string sizeText;          // "Size": FormatCount of its size
    std::string dateText;          // "Date/Time": "mm/dd/yy hh:nn"
    std::int64_t shownMinute = 0;  // what "Date/Time" shows, as a count of minutes
    // The file itself, by its real names, device and inode: what the attribute read and the
    // deletion use. The lower-case texts above are for the eye only: on Linux they may name
    // another file or none.
    ListedFile file;
};

// The rows of one name stand together, newest first: captions byte by byte (a proper prefix
// first); for equal captions the shown date-times, whole days apart: negative when row 1 is
// newer by a day or more, positive when row 2 is, 0 when they lie less than a day apart.
int CompareDuplicateRows(const DupRow& row1, const DupRow& row2);

// Sorts with CompareDuplicateRows once. Rows that count as equal keep the order in which they
// were found. The comparison is no strict order (two rows may each lie less than a day from
// a third and a day or more apart), so the sort is a merge that only ever asks whether the
// later row must go first.
void SortDuplicateRows(std::vector<DupRow>& rows);

// Makes rows for one search: the root text as handed to the search ("c:"), the native root
// of its volume and the text forms.
class DupRowMaker {
public:
    DupRowMaker(std::string_view rootText, std::string volumeRoot, const ValueFormat& format,
                const DateTimeSeparators& separators)
        : rootText_(rootText),
          volumeRoot_(std::move(volumeRoot)),
          format_(format),
          separators_(separators) {}

    // The row of a file named so (as listed), in the folder of that text (the root text for
    // the root, else the root without its "\", then "\" and each name as listed) reached from
    // the volume's root by the names of relativeFolder, joined by "/" (empty for the root).
    DupRow makeRow(std::string_view name, std::string_view folderText,
                   std::string_view relativeFolder, const SearchFileDetails& details) const;

    const std::string& rootText() const { return rootText_; }

private:
    std::string rootText_;
    std::string volumeRoot_;
    const ValueFormat& format_;
    const DateTimeSeparators& separators_;
};

// The root text without one trailing "\": the start of every folder text below it.
std::string_view rootWithoutSeparator(std::string_view rootText);
// "In Location" of a folder's text: lower case, with "\" appended when the first ":" in it is
// its last character (the drive's root, "c:").
std::string locationOf(std::string_view folderText);

}  // namespace vorlent
