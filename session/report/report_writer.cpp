#include "session/report/report_writer.h"

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text.h"

namespace vorlent {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTopTwentyHeader = "Top 20 - Largest Files on ";
constexpr char kEndOfFileMark = '\x1a';
// How far from a file's end an end-of-file mark is looked for.
constexpr std::size_t kEndOfFileSearch = 128;
constexpr std::size_t kSizeWidth = 12;
// The buffer goes to the file once it holds this much, after a whole line.
constexpr std::size_t kFlushBytes = 64 * 1024;

// Lines on their way to a file: gathered in a buffer that goes out whenever it is full, so
// that a tree of any size is written without holding the whole text. The first error stops
// every later write.
class LineStream {
public:
    explicit LineStream(ReportFile& file) : file_(file) { buffer_.reserve(kFlushBytes * 2); }

    std::string& line() { return buffer_; }
    void endLine() {
        buffer_.append(kLineEnd);
        if (buffer_.size() >= kFlushBytes)
            flush();
    }
    // Zero, or the error of the first write that failed.
    int flush() {
        if (error_ == 0 && !buffer_.empty())
            error_ = file_.write(buffer_);
        buffer_.clear();
        return error_;
    }
    int error() const { return error_; }

private:
    ReportFile& file_;
    std::string buffer_;
    int error_ = 0;
};

// Characters, not bytes: a regional separator may take several bytes of UTF-8.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

void appendTopTenLine(std::string& line, const TopTenRow& row) {
    const std::size_t width = characterCount(row.sizeText);
    if (width < kSizeWidth)
        line.append(kSizeWidth - width, ' ');
    line.append(row.sizeText);
    line.append(" - ");
    line.append(row.folderPath);
    line.push_back('\\');
    line.append(row.name);
}

// Opens the file for the Top 20 section: an existing regular file at its end, after the cut
// at the first end-of-file mark among its last bytes (the empty line that parts the sections
// is then due); a new one empty; anything else as it stands, to write from its first byte.
OpenedReportFile openForTopTwenty(ReportFiles& files, const std::string& fileName,
                                  bool& addsToAnEnd) {
    const ReportFileKind kind = files.kindOf(fileName);
    addsToAnEnd = kind == ReportFileKind::Regular;
    if (kind == ReportFileKind::Missing)
        return files.create(fileName);
    if (kind == ReportFileKind::Other)
        return files.openOther(fileName);
    OpenedReportFile opened = files.openExisting(fileName);
    if (!opened.file)
        return opened;
    std::int64_t size = 0;
    std::string tail;
    int error = opened.file->readTail(kEndOfFileSearch, size, tail);
    if (error == 0) {
        const std::size_t mark = tail.find(kEndOfFileMark);
        if (mark != std::string::npos) {
            error = opened.file->truncate(size - static_cast<std::int64_t>(tail.size()) +
                                          static_cast<std::int64_t>(mark));
        }
    }
    if (error != 0) {
        opened.file->close();
        return {nullptr, error};
    }
    return opened;
}

// The folder tree's lines, depth first without recursion, children in their order: a tree
// nested ten thousand levels deep is as safe as a flat one. Stops at the first failed write.
void appendFolderTreeLines(LineStream& stream, const FolderNode* root,
                           const FolderCaptions& captions) {
    std::vector<std::pair<const FolderNode*, std::size_t>> pending;
    if (root)
        pending.emplace_back(root, 0);
    while (!pending.empty() && stream.error() == 0) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        stream.line().append(depth, '\t');
        if (captions)
            captions(stream.line(), *node);
        else
            stream.line().append(node->record.FolderName);
        stream.endLine();
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.emplace_back(child->get(), depth + 1);
    }
}

// The header, the empty line and one line per row.
void appendTopTwentyLines(LineStream& stream, std::span<const TopTenRow> rows, char driveLetter) {
    stream.line().append(kTopTwentyHeader);
    stream.line().push_back(lowerAscii(driveLetter));
    stream.line().push_back(':');
    stream.endLine();
    stream.endLine();
    for (const TopTenRow& row : rows) {
        appendTopTenLine(stream.line(), row);
        stream.endLine();
        if (stream.error() != 0)
            break;
    }
}

// The end of the Top 20 section: the last lines out, the file closed, a failure named.
std::optional<ReportError> finishTopTwenty(LineStream& stream, ReportFile& file) {
    const int writeError = stream.flush();
    const int closeError = file.close();
    if (writeError != 0)
        return ReportError{fileErrorMessage(writeError)};
    if (closeError != 0)
        return ReportError{fileErrorMessage(closeError)};
    return std::nullopt;
}

// Both sections through one open, for a file that is not a regular file: a reader of a fifo
// that saw the end after the tree would never get the Top 20 list, and there is no end of
// an earlier content to look back on. A failure is named as in the section it happens in.
std::optional<ReportError> writeBothSectionsAtOnce(ReportFiles& files, const std::string& fileName,
                                                   const ReportContent& content) {
    OpenedReportFile opened = files.create(fileName);
    if (!opened.file)
        return ReportError{"Cannot create file " + fileName};
    LineStream stream(*opened.file);
    appendFolderTreeLines(stream, content.root, content.captions);
    if (stream.flush() != 0) {
        opened.file->close();
        return ReportError{"Stream write error"};
    }
    stream.endLine();
    appendTopTwentyLines(stream, content.topTen, content.driveLetter);
    return finishTopTwenty(stream, *opened.file);
}

}  // namespace

std::string fileErrorMessage(int error) {
    switch (error) {
        case ENOENT:
            return "File not found";
        case ENAMETOOLONG:
        case EINVAL:
        case ENOTDIR:
        case EISDIR:
            return "Invalid filename";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case EACCES:
        case EPERM:
        case EROFS:
            return "File access denied";
        case ENOSPC:
        case EDQUOT:
            return "Disk full";
        default:
            return "I/O error " + std::to_string(error);
    }
}

std::optional<ReportError> writeFolderTreeSection(ReportFiles& files, const std::string& fileName,
                                                  const FolderNode* root,
                                                  const FolderCaptions& captions) {
    OpenedReportFile opened = files.create(fileName);
    if (!opened.file)
        return ReportError{"Cannot create file " + fileName};
    LineStream stream(*opened.file);
    appendFolderTreeLines(stream, root, captions);
    const int writeError = stream.flush();
    // A file that does not close may not hold what was written to it.
    const int closeError = opened.file->close();
    if (writeError != 0 || closeError != 0)
        return ReportError{"Stream write error"};
    return std::nullopt;
}

std::optional<ReportError> writeTopTwentySection(ReportFiles& files, const std::string& fileName,
                                                 std::span<const TopTenRow> rows,
                                                 char driveLetter) {
    bool addsToAnEnd = false;
    OpenedReportFile opened = openForTopTwenty(files, fileName, addsToAnEnd);
    if (!opened.file)
        return ReportError{fileErrorMessage(opened.error)};
    LineStream stream(*opened.file);
    if (addsToAnEnd)
        stream.endLine();
    appendTopTwentyLines(stream, rows, driveLetter);
    return finishTopTwenty(stream, *opened.file);
}

std::optional<ReportError> writeReport(ReportFiles& files, const std::string& fileName,
                                       ReportSections sections, const ReportContent& content) {
    if (sections.folderTree && sections.topTwenty &&
        files.kindOf(fileName) == ReportFileKind::Other) {
        return writeBothSectionsAtOnce(files, fileName, content);
    }
    if (sections.folderTree) {
        if (auto error = writeFolderTreeSection(files, fileName, content.root, content.captions))
            return error;
    }
    if (sections.topTwenty)
        return writeTopTwentySection(files, fileName, content.topTen, content.driveLetter);
    return std::nullopt;
}

}  // namespace vorlent
