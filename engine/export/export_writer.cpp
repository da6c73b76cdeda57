#include "engine/export/export_writer.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/export/json_text.h"

namespace vorlent {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

void appendKey(std::string& out, std::string_view key) {
    out.push_back(',');
    out.push_back('"');
    out.append(key);
    out += "\":";
}

template <typename Number>
void appendNumber(std::string& out, std::string_view key, Number value) {
    appendKey(out, key);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void appendItem(std::string& out, const ExportItem& item) {
    out += "{\"name\":";
    appendJsonString(out, item.name);
    if (item.size != 0)
        appendNumber(out, "asize", item.size);
    if (item.allocated != 0)
        appendNumber(out, "dsize", item.allocated);
    if (item.device)
        appendNumber(out, "dev", *item.device);
    if (item.linkCount > 1) {
        appendNumber(out, "ino", item.inode);
        out += ",\"hlnkc\":true";
        appendNumber(out, "nlink", item.linkCount);
    }
    if (item.readError)
        out += ",\"read_error\":true";
    if (item.otherVolume)
        out += ",\"excluded\":\"othfs\"";
    if (item.notRegular)
        out += ",\"notreg\":true";
    if (item.modified)
        appendNumber(out, "mtime", *item.modified);
    out.push_back('}');
}

}  // namespace

ExportWriter::ExportWriter(Sink sink) : sink_(std::move(sink)) {
    buffer_.reserve(kBufferSize + 8192);
}

void ExportWriter::begin(const ExportMetadata& metadata) {
    buffer_ += "[1,2,{\"progname\":";
    appendJsonString(buffer_, metadata.programName);
    buffer_ += ",\"progver\":";
    appendJsonString(buffer_, metadata.programVersion);
    appendNumber(buffer_, "timestamp", metadata.timestamp);
    if (metadata.drive) {
        const ExportDrive& drive = *metadata.drive;
        buffer_ += ",\"vorlent\":{\"letter\":";
        appendJsonString(buffer_, std::string_view(&drive.letter, 1));
        buffer_ += ",\"root\":";
        appendJsonString(buffer_, drive.rootText);
        buffer_ += ",\"mount\":";
        appendJsonString(buffer_, drive.mountPoint);
        buffer_ += ",\"fstype\":";
        appendJsonString(buffer_, drive.fileSystemName);
        appendNumber(buffer_, "drivesize", drive.driveSize);
        appendNumber(buffer_, "drivefree", drive.driveFree);
        appendNumber(buffer_, "clustersize", drive.clusterSize);
        buffer_.push_back('}');
    }
    buffer_ += "}";
}

void ExportWriter::openFolder(const ExportItem& folder) {
    buffer_ += ",\n[";
    appendItem(buffer_, folder);
    ++openFolders_;
    flushIfFull();
}

void ExportWriter::file(const ExportItem& file) {
    appendFile(buffer_, file);
    flushIfFull();
}

void ExportWriter::appendFile(std::string& out, const ExportItem& file) {
    out += ",\n";
    appendItem(out, file);
}

void ExportWriter::files(std::string_view text) {
    // A long text goes on in pieces of the buffer's size, so the buffer keeps its size.
    while (!text.empty()) {
        const std::size_t room = buffer_.size() < kBufferSize ? kBufferSize - buffer_.size() : 0;
        const std::size_t taken = std::min(text.size(), std::max<std::size_t>(room, 1));
        buffer_.append(text.substr(0, taken));
        text.remove_prefix(taken);
        flushIfFull();
    }
}

void ExportWriter::closeFolder() {
    if (openFolders_ == 0)
        return;
    buffer_.push_back(']');
    --openFolders_;
}

bool ExportWriter::finish() {
    while (openFolders_ > 0)
        closeFolder();
    buffer_ += "]\n";
    return flush();
}

void ExportWriter::flushIfFull() {
    if (buffer_.size() >= kBufferSize)
        flush();
}

bool ExportWriter::flush() {
    if (!failed_ && !buffer_.empty() && !sink_(buffer_))
        failed_ = true;
    buffer_.clear();
    return !failed_;
}

}  // namespace vorlent
