#include "engine/search/file_search.h"

#include <utility>

#include "engine/search/parallel_file_search.h"
#include "engine/search/sequential_file_search.h"

namespace vorlent {

FileSearchResult SearchFiles(DupDialogFileSystem& fileSystem, const FileSearchRequest& request,
                             const std::function<bool()>& cut, unsigned threads,
                             ThreadStarter& starter) {
    if (threads > 1 && !request.root.empty()) {
        if (std::optional<FileSearchResult> result =
                SearchFilesInParallel(fileSystem, request, cut, threads, starter)) {
            return std::move(*result);
        }
    }
    return SearchFilesOnOneThread(fileSystem, request, cut);
}

}  // namespace vorlent
