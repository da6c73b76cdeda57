#include "session/types/file_types_job.h"

#include <utility>

#include "engine/capped_sum.h"

namespace vorlent {

FileTypesJob::FileTypesJob(FileSystem& fileSystem, FileTypeNames& names, ThreadStarter& starter)
    : fileSystem_(fileSystem), names_(names), starter_(starter) {}

FileTypesJob::~FileTypesJob() {
    stop();
}

void FileTypesJob::stop() {
    stop_ = true;
    if (thread_.thread.joinable())
        thread_.thread.join();
    thread_ = StartedThread{};
    std::lock_guard lock(resultMutex_);
    result_.reset();
}

std::optional<std::string> FileTypesJob::start(FileTypesRequest request,
                                               std::function<void()> done) {
    stop();
    stop_ = false;
    done_ = false;
    filesCounted_ = 0;
    thread_ = starter_.start([this, request = std::move(request), done = std::move(done)] {
        TypeCount count(fileSystem_, request.nativeFolder, request.folderText, request.threads,
                        starter_);
        TypeCountResult counted = count.run(stop_, filesCounted_);
        FileTypesResult result;
        result.folderRead = counted.folderRead;
        result.files = counted.files;
        if (!counted.stopped) {
            result.rows = groupFileTypes(counted.tallies, names_);
            for (const FileTypeRow& row : result.rows) {
                result.bytes = cappedSum(result.bytes, row.bytes);
                result.diskBytes = cappedSum(result.diskBytes, row.diskBytes);
            }
            std::lock_guard lock(resultMutex_);
            result_ = std::move(result);
        }
        done_ = true;
        if (done && !stop_)
            done();
    });
    if (!thread_)
        return thread_.error.message();
    return std::nullopt;
}

std::optional<FileTypesResult> FileTypesJob::takeResult() {
    std::lock_guard lock(resultMutex_);
    return std::exchange(result_, std::nullopt);
}

}  // namespace vorlent
