#pragma once
// The search for every file of one name on a drive: the files of the root folder, then below
// each of its subfolders in the folder's own order, depth first, a folder's own files before
// those of its subfolders and everything below one subfolder before its next sibling. Each
// folder is read once; subfolders are opened relative to their parent, so no path limit
// applies, and an explicit stack takes the place of recursion, so no depth does either.
//
// The stop test: once the rows reach the stop count, the row that reached it is the last; the
// folder being read is read no further and no other folder is opened. Without a stop count
// the whole drive is searched, on several threads where that is asked for; the rows are then
// those of the search on one thread, in the same order.
//
// A folder that cannot be read gives no rows and is not descended into; the search goes on
// with the entry after it. A file that has gone between the folder's read and its details is
// not listed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/value_format.h"
#include "session/duplicates/dup_date_time.h"
#include "session/duplicates/dup_name_pattern.h"
#include "session/duplicates/dup_row.h"

namespace vorlent {

struct DupSearchRequest {
    std::string rootText;    // the root as the dialog holds it, such as "c:"
    std::string volumeRoot;  // the native path of its volume's root; empty when it names none
    DupNameMatch match = DupNameMatch::exactName({});
    // The search ends with the row that brings the rows found to this many; none: the whole
    // drive is searched.
    std::optional<std::int64_t> stopCount;
};

struct DupSearchResult {
    std::vector<DupRow> rows;        // in the order they were found
    std::int64_t foldersOpened = 0;  // the root included, and every folder that failed to open
    bool cut = false;                // the search was told to end before it was done
};

// What the search reads and how it shows what it finds. Every reference must outlive the
// search.
struct DupSearchParts {
    DupDialogFileSystem& fileSystem;
    const ValueFormat& format;
    const DateTimeSeparators& separators;
};

// Searches as the request says. cut is asked after every entry (and before every folder is
// opened), from any of the search's threads; once it holds, the search ends at once and its
// result is marked cut. threads > 1 searches a whole drive on that many threads.
DupSearchResult SearchDuplicates(const DupSearchParts& parts, const DupSearchRequest& request,
                                 const std::function<bool()>& cut, unsigned threads = 1);

}  // namespace vorlent
