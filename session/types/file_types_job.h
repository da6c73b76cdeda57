#pragma once
// The count of a folder's file types on a thread of its own, so that the window that asked
// stays responsive: started for a folder, asked for its progress now and then, and ended early
// when the window closes or a new scan begins. The rows are formed on that thread too, type
// names included; the window only takes them once the count is done.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/threads/thread_starter.h"
#include "session/types/file_types.h"

namespace vorlent {

struct FileTypesRequest {
    std::string nativeFolder;  // the folder on the file system
    std::string folderText;    // its path text ("C:\a\b"), for the files' folders
    unsigned threads = 1;      // threads that list folders
};

struct FileTypesResult {
    bool folderRead = false;  // false: the folder could not be listed (gone since the scan)
    std::vector<FileTypeRow> rows;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t diskBytes = 0;
};

class FileTypesJob {
public:
    // The names are asked from the job's thread; they must outlive the job.
    FileTypesJob(FileSystem& fileSystem, FileTypeNames& names, ThreadStarter& starter);
    // Ends a count under way and waits for its thread.
    ~FileTypesJob();
    FileTypesJob(const FileTypesJob&) = delete;
    FileTypesJob& operator=(const FileTypesJob&) = delete;

    // Ends the count under way, if any, and starts one for the request; the system's message
    // when no thread could be started. Once the count is done, done is called on its thread
    // (a window hands it over to its own), unless the count was ended early.
    std::optional<std::string> start(FileTypesRequest request, std::function<void()> done = {});
    // Ends the count under way, if any, and waits for its thread; its result is dropped.
    void stop();

    bool running() const { return thread_.thread.joinable() && !done_.load(); }
    // True once the count under way was asked to end (from any thread).
    bool stopRequested() const { return stop_.load(); }
    // Files counted so far by the count under way or the last one.
    std::int64_t filesCounted() const { return filesCounted_.load(std::memory_order_relaxed); }
    // The result of the count once it is done, once; nothing before or after.
    std::optional<FileTypesResult> takeResult();

private:
    FileSystem& fileSystem_;
    FileTypeNames& names_;
    ThreadStarter& starter_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<std::int64_t> filesCounted_{0};
    std::mutex resultMutex_;
    std::optional<FileTypesResult> result_;
    StartedThread thread_;
};

}  // namespace vorlent
