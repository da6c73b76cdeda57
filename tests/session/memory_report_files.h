#pragma once
// Report files held in memory, for the writer's tests: every file's bytes by name, folders
// that stand where a file is asked for, streams (a fifo's reader: what was written to it, with
// the number of opens), a volume that fills up, and operations that fail with an error number
// a test chooses.

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "session/report/report_files.h"

namespace vorlent {

class MemoryReportFiles final : public ReportFiles {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    // Names that are no regular file; their bytes are what a reader got, in files.
    std::set<std::string> streams;
    // Bytes still free on the volume; no limit when none.
    std::optional<std::size_t> freeBytes;
    // Errors of the next operations of each kind (0: it succeeds).
    int createError = 0;
    int openError = 0;
    int readError = 0;
    int truncateError = 0;
    int closeError = 0;
    // The write after that many successful ones fails with writeError.
    std::optional<int> failingWrite;
    int writeError = EIO;

    int writes = 0;
    int openFiles = 0;
    int opens = 0;

    ReportFileKind kindOf(const std::string& name) override {
        if (folders.contains(name) || streams.contains(name))
            return ReportFileKind::Other;
        return files.contains(name) ? ReportFileKind::Regular : ReportFileKind::Missing;
    }

    OpenedReportFile create(const std::string& name) override {
        if (createError != 0)
            return {nullptr, createError};
        if (folders.contains(name))
            return {nullptr, EISDIR};
        // A stream is not cut: what its reader got stays got.
        if (!streams.contains(name))
            files[name].clear();
        return open(name);
    }

    OpenedReportFile openOther(const std::string& name) override {
        if (openError != 0)
            return {nullptr, openError};
        if (folders.contains(name))
            return {nullptr, EISDIR};
        if (!streams.contains(name))
            return {nullptr, ENOENT};
        return open(name);
    }

    OpenedReportFile openExisting(const std::string& name) override {
        if (openError != 0)
            return {nullptr, openError};
        if (folders.contains(name))
            return {nullptr, EISDIR};
        if (!files.contains(name))
            return {nullptr, ENOENT};
        return open(name);
    }

private:
    class File final : public ReportFile {
    public:
        File(MemoryReportFiles& owner, std::string& bytes, bool stream)
            : owner_(owner), bytes_(bytes), stream_(stream) {}

        int write(std::string_view bytes) override {
            if (owner_.failingWrite && owner_.writes == *owner_.failingWrite)
                return owner_.writeError;
            ++owner_.writes;
            if (owner_.freeBytes && bytes.size() > *owner_.freeBytes) {
                bytes_.append(bytes.substr(0, *owner_.freeBytes));
                *owner_.freeBytes = 0;
                return ENOSPC;
            }
            bytes_.append(bytes);
            if (owner_.freeBytes)
                *owner_.freeBytes -= bytes.size();
            return 0;
        }
        int readTail(std::size_t count, std::int64_t& size, std::string& tail) override {
            if (stream_)
                return ESPIPE;
            if (owner_.readError != 0)
                return owner_.readError;
            size = static_cast<std::int64_t>(bytes_.size());
            tail = bytes_.substr(bytes_.size() > count ? bytes_.size() - count : 0);
            return 0;
        }
        int truncate(std::int64_t size) override {
            if (stream_)
                return EINVAL;
            if (owner_.truncateError != 0)
                return owner_.truncateError;
            bytes_.resize(static_cast<std::size_t>(size));
            return 0;
        }
        int close() override {
            --owner_.openFiles;
            return owner_.closeError;
        }

    private:
        MemoryReportFiles& owner_;
        std::string& bytes_;
        bool stream_;
    };

    OpenedReportFile open(const std::string& name) {
        ++openFiles;
        ++opens;
        return {std::make_unique<File>(*this, files[name], streams.contains(name)), 0};
    }
};

}  // namespace vorlent
