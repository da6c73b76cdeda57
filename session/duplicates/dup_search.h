#pragma once
// The duplicate files dialog's search: the files of one name on a drive, found by the engine's
// file search (engine/search/file_search.h: its order, its stop test, the folders it cannot
// read), each made a row of the list.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/threads/thread_starter.h"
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
// result is marked cut. threads > 1 searches on that many threads, the calling one among them;
// starter starts the others. The rows are those of the search on one thread, in its order.
DupSearchResult SearchDuplicates(const DupSearchParts& parts, const DupSearchRequest& request,
                                 const std::function<bool()>& cut, unsigned threads = 1,
                                 ThreadStarter& starter = systemThreads());

}  // namespace vorlent
