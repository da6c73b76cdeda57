#include "session/report/linux_report_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorlent {

namespace {

class LinuxReportFile final : public ReportFile {
public:
    explicit LinuxReportFile(int descriptor) : descriptor_(descriptor) {}
    ~LinuxReportFile() override {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    LinuxReportFile(const LinuxReportFile&) = delete;
    LinuxReportFile& operator=(const LinuxReportFile&) = delete;

    int write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            // A short write means the next one names the reason (a full volume, a quota).
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return 0;
    }

    int readTail(std::size_t count, std::int64_t& size, std::string& tail) override {
        struct stat status {};
        if (fstat(descriptor_, &status) != 0)
            return errno;
        size = status.st_size;
        const std::int64_t start =
            size > static_cast<std::int64_t>(count) ? size - static_cast<std::int64_t>(count) : 0;
        tail.assign(static_cast<std::size_t>(size - start), '\0');
        std::size_t done = 0;
        while (done < tail.size()) {
            const ssize_t read =
                ::pread(descriptor_, tail.data() + done, tail.size() - done,
                        static_cast<off_t>(start + static_cast<std::int64_t>(done)));
            if (read < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (read == 0)
                break;
            done += static_cast<std::size_t>(read);
        }
        tail.resize(done);
        return 0;
    }

    int truncate(std::int64_t size) override {
        return ::ftruncate(descriptor_, static_cast<off_t>(size)) == 0 ? 0 : errno;
    }

    int close() override {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        // On Linux the descriptor is gone even when close is interrupted; only a real
        // failure (a write the kernel could not complete) counts.
        if (::close(descriptor) != 0 && errno != EINTR)
            return errno;
        return 0;
    }

private:
    int descriptor_;
};

OpenedReportFile opened(int descriptor) {
    if (descriptor < 0)
        return {nullptr, errno};
    return {std::make_unique<LinuxReportFile>(descriptor), 0};
}

}  // namespace

LinuxReportFiles::LinuxReportFiles()
    : startingFolder_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (!startingFolder_)
        startingFolderError_ = errno;
}

int LinuxReportFiles::folderFor(const std::string& name, int& error) const {
    error = 0;
    if (name.starts_with('/'))
        return AT_FDCWD;  // not used for an absolute name
    if (!startingFolder_)
        error = startingFolderError_;
    return startingFolder_.get();
}

ReportFileKind LinuxReportFiles::kindOf(const std::string& name) {
    int error = 0;
    const int folder = folderFor(name, error);
    struct stat status {};
    if (error != 0 || ::fstatat(folder, name.c_str(), &status, 0) != 0)
        return ReportFileKind::Missing;
    return S_ISREG(status.st_mode) ? ReportFileKind::Regular : ReportFileKind::Other;
}

OpenedReportFile LinuxReportFiles::create(const std::string& name) {
    int error = 0;
    const int folder = folderFor(name, error);
    if (error != 0)
        return {nullptr, error};
    return opened(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

OpenedReportFile LinuxReportFiles::openExisting(const std::string& name) {
    int error = 0;
    const int folder = folderFor(name, error);
    if (error != 0)
        return {nullptr, error};
    // Read as well as written: its last bytes are searched for an end-of-file mark.
    return opened(::openat(folder, name.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
}

OpenedReportFile LinuxReportFiles::openOther(const std::string& name) {
    int error = 0;
    const int folder = folderFor(name, error);
    if (error != 0)
        return {nullptr, error};
    // Write only: a fifo opened so waits for its reader, and what is written reaches it.
    return opened(::openat(folder, name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
}

}  // namespace vorlent
