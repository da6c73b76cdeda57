#include "engine/export/export_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/walk/name_feed.h"

namespace vorlent {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kGdu = "gdu";

// One info object: of a folder (the first element of its array) or of a file.
struct Info {
    // The name: in the input's buffer as it stands, or in decodedName when it was read with
    // escapes or across the buffer's end. It is used before anything more is read.
    std::string_view name;
    std::string decodedName;
    std::uint64_t nameOffset = 0;
    std::int64_t size = 0;
    std::int64_t allocated = 0;
    std::optional<std::uint64_t> device;
    std::uint64_t inode = 0;
    bool hasInode = false;
    std::optional<std::uint64_t> linkCount;
    bool hardLinked = false;
    bool readError = false;
    bool excluded = false;
    bool otherVolume = false;  // excluded for lying on another file system
    bool notRegular = false;
    std::int64_t modified = 0;
};

// A folder whose array is open.
struct OpenFolder {
    std::uint32_t folder = 0;
    std::uint64_t device = 0;
    std::uint64_t start = 0;
    bool walked = true;  // it and every folder above it listed: a walk meets its files
};

std::uint64_t machineMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// Batches of names that may wait for the counting thread: the reading gives names faster than
// they are counted now and then, and a batch it counted itself would cost it more.
constexpr std::size_t kNameBatchesWaiting = 64;

class Reader {
public:
    Reader(const JsonInput::Source& source, const ExportReadLimits& limits)
        : in_(source),
          limits_(limits),
          tree_(std::make_unique<ExportTree>()),
          countedNames_(std::make_unique<DuplicateIndex>()),
          nameFeed_(*countedNames_, 1, kNameBatchesWaiting),
          nameGatherer_(nameFeed_) {
        mostMemory_ = limits.mostMemory != 0 ? limits.mostMemory : machineMemory() / 2;
    }

    std::unique_ptr<ExportTree> read() {
        in_.expect('[', "the file's opening \"[\"");
        const std::uint64_t majorAt = in_.offset();
        const JsonInput::Number major = in_.readWholeNumber();
        if (major.negative || major.magnitude != 1)
            JsonInput::failAt(majorAt, "the major version is " + numberText(major) +
                                           "; only version 1 can be read");
        in_.expect(',', "\",\" after the major version");
        const std::uint64_t minorAt = in_.offset();
        if (in_.readWholeNumber().negative)
            JsonInput::failAt(minorAt, "a negative minor version");
        in_.expect(',', "\",\" after the minor version");
        readMetadata();
        in_.expect(',', "\",\" after the metadata");
        if (in_.peek() != '[')
            in_.fail("the scanned root must be a folder (an array)");
        readTree();
        in_.expect(']', "the file's closing \"]\"");
        if (in_.peek() >= 0)
            in_.fail("more after the end of the export");
        nameFeed_.finish({&nameGatherer_});
        tree_->countedNames = std::make_shared<CountedNames>(std::move(countedNames_));
        return std::move(tree_);
    }

private:
    static std::string numberText(const JsonInput::Number& number) {
        // Appended, not added: GCC at -O3 takes "-" + text for an overlapping copy.
        std::string text = number.negative ? "-" : "";
        text += std::to_string(number.magnitude);
        return text;
    }

    std::int64_t readSize(std::string_view key) {
        const std::uint64_t at = in_.offset();
        const JsonInput::Number number = in_.readWholeNumber();
        if (number.negative && number.magnitude != 0)
            JsonInput::failAt(at, std::string(key) + " is negative");
        if (number.magnitude > static_cast<std::uint64_t>(INT64_MAX))
            JsonInput::failAt(at, std::string(key) + " is larger than 64-bit sizes hold");
        return static_cast<std::int64_t>(number.magnitude);
    }

    std::uint64_t readUnsigned(std::string_view key) {
        const std::uint64_t at = in_.offset();
        const JsonInput::Number number = in_.readWholeNumber();
        if (number.negative && number.magnitude != 0)
            JsonInput::failAt(at, std::string(key) + " is negative");
        return number.magnitude;
    }

    std::int64_t readSigned(std::string_view key) {
        const std::uint64_t at = in_.offset();
        const JsonInput::Number number = in_.readWholeNumber();
        const std::uint64_t most =
            static_cast<std::uint64_t>(INT64_MAX) + (number.negative ? 1 : 0);
        if (number.magnitude > most)
            JsonInput::failAt(at, std::string(key) + " is larger than 64 bits hold");
        return number.negative ? static_cast<std::int64_t>(0 - number.magnitude)
                               : static_cast<std::int64_t>(number.magnitude);
    }

    // The conventional keys when they have their usual kind; anything else is passed over.
    void readMetadata() {
        ExportMetadata& metadata = tree_->metadata;
        in_.expect('{', "the metadata object");
        if (in_.take('}'))
            return;
        do {
            in_.readString(key_, NameStore::kLongestName);
            in_.expect(':', "\":\"");
            const int kind = in_.peek();
            if (key() == "progname"sv && kind == '"') {
                in_.readString(metadata.programName, NameStore::kLongestName);
            } else if (key() == "progver"sv && kind == '"') {
                in_.readString(metadata.programVersion, NameStore::kLongestName);
            } else if (key() == "timestamp"sv && (kind == '-' || (kind >= '0' && kind <= '9'))) {
                metadata.timestamp = readSigned("timestamp");
            } else if (key() == "vorlent"sv && kind == '{') {
                readOwnMetadata();
            } else {
                in_.skipValue(limits_.deepestNesting);
            }
        } while (in_.take(','));
        in_.expect('}', "\",\" or \"}\" in the metadata");
    }

    // The drive the program itself wrote down.
    void readOwnMetadata() {
        ExportDrive drive;
        in_.expect('{', "an object");
        if (!in_.take('}')) {
            do {
                in_.readString(key_, NameStore::kLongestName);
                in_.expect(':', "\":\"");
                if (key() == "letter"sv) {
                    const std::uint64_t at = in_.offset();
                    in_.readString(text_, 1);
                    const char letter = text_.empty() ? 0 : static_cast<char>(text_[0] | 0x20);
                    if (text_.size() != 1 || letter < 'a' || letter > 'z')
                        JsonInput::failAt(at, "the drive letter is not a letter");
                    drive.letter = letter;
                } else if (key() == "root"sv) {
                    in_.readString(drive.rootText, NameStore::kLongestName);
                } else if (key() == "mount"sv) {
                    in_.readString(drive.mountPoint, NameStore::kLongestName);
                } else if (key() == "fstype"sv) {
                    in_.readString(drive.fileSystemName, NameStore::kLongestName);
                } else if (key() == "drivesize"sv) {
                    drive.driveSize = readSigned("drivesize");
                } else if (key() == "drivefree"sv) {
                    drive.driveFree = readSigned("drivefree");
                } else if (key() == "clustersize"sv) {
                    drive.clusterSize = readSize("clustersize");
                } else {
                    in_.skipValue(limits_.deepestNesting);
                }
            } while (in_.take(','));
            in_.expect('}', "\",\" or \"}\"");
        }
        tree_->metadata.drive = std::move(drive);
    }

    // The info object as writers mostly give it, read straight from the buffer: no white
    // space, no escape, whole numbers without a sign of at most 18 digits, true or false, and
    // only the keys below, with one name. Anything else, an object that runs past the buffer
    // included, leaves it untaken for the full reading (false), which reads it alike or names
    // its fault.
    bool readPlainInfo(Info& info) {
        const std::string_view bytes = in_.buffered();
        const char* at = bytes.data();
        const char* const end = at + bytes.size();
        const auto plainRun = [&end](const char* from) {
            while (from < end && static_cast<unsigned char>(*from) >= 0x20 && *from != '"' &&
                   *from != '\\')
                ++from;
            return from;
        };
        if (at == end || *at != '{')
            return false;
        ++at;
        bool named = false;
        while (true) {
            if (at == end || *at != '"')
                return false;
            const char* const keyStart = ++at;
            at = plainRun(at);
            if (at == end || *at != '"')
                return false;
            const std::string_view key(keyStart, static_cast<std::size_t>(at - keyStart));
            ++at;
            if (at == end || *at != ':')
                return false;
            ++at;
            if (at == end)
                return false;
            if (key == "name"sv) {
                if (named || *at != '"')
                    return false;
                named = true;
                const char* const quote = at;
                const char* const nameStart = ++at;
                at = plainRun(at);
                if (at == end || *at != '"' ||
                    static_cast<std::size_t>(at - nameStart) > NameStore::kLongestName)
                    return false;
                info.name = std::string_view(nameStart, static_cast<std::size_t>(at - nameStart));
                info.nameOffset = in_.offset() + static_cast<std::uint64_t>(quote - bytes.data());
                ++at;
            } else if (*at >= '0' && *at <= '9') {
                const char* const digits = at;
                std::uint64_t value = 0;
                while (at < end && *at >= '0' && *at <= '9')
                    value = value * 10 + static_cast<std::uint64_t>(*at++ - '0');
                const std::size_t count = static_cast<std::size_t>(at - digits);
                if (at == end || count > 18 || (count > 1 && *digits == '0') || *at == '.' ||
                    *at == 'e' || *at == 'E')
                    return false;
                const auto number = static_cast<std::int64_t>(value);
                if (key == "asize"sv)
                    info.size = number;
                else if (key == "dsize"sv)
                    info.allocated = number;
                else if (key == "mtime"sv)
                    info.modified = number;
                else if (key == "dev"sv)
                    info.device = value;
                else if (key == "ino"sv) {
                    info.inode = value;
                    info.hasInode = true;
                } else if (key == "nlink"sv)
                    info.linkCount = value;
                else
                    return false;
            } else if (*at == 't' || *at == 'f') {
                const bool truth = *at == 't';
                const std::string_view word = truth ? "true"sv : "false"sv;
                if (static_cast<std::size_t>(end - at) < word.size() ||
                    std::string_view(at, word.size()) != word)
                    return false;
                at += word.size();
                if (key == "hlnkc"sv)
                    info.hardLinked = truth;
                else if (key == "read_error"sv)
                    info.readError = truth;
                else if (key == "notreg"sv)
                    info.notRegular = truth;
                else
                    return false;
            } else {
                return false;
            }
            if (at == end)
                return false;
            if (*at == '}')
                break;
            if (*at != ',')
                return false;
            ++at;
        }
        if (!named)
            return false;
        in_.advance(static_cast<std::size_t>(at + 1 - bytes.data()));
        return true;
    }

    static void clearInfo(Info& info) {
        // Field by field, so that the name keeps its buffer from one entry to the next.
        info.name = {};
        info.decodedName.clear();
        info.nameOffset = 0;
        info.size = 0;
        info.allocated = 0;
        info.device.reset();
        info.inode = 0;
        info.hasInode = false;
        info.linkCount.reset();
        info.hardLinked = false;
        info.readError = false;
        info.excluded = false;
        info.otherVolume = false;
        info.notRegular = false;
        info.modified = 0;
    }

    void readInfo(Info& info) {
        clearInfo(info);
        in_.peek();  // past any white space
        if (readPlainInfo(info))
            return;
        clearInfo(info);
        in_.expect('{', "an info object");
        const std::uint64_t objectAt = in_.offset() - 1;
        bool named = false;
        if (!in_.take('}')) {
            do {
                const std::uint64_t keyAt = in_.offset();
                in_.readString(key_, NameStore::kLongestName);
                in_.expect(':', "\":\"");
                if (key() == "name"sv) {
                    if (named)
                        JsonInput::failAt(keyAt, "the name is given twice");
                    named = true;
                    info.nameOffset = in_.offset();
                    in_.readString(info.decodedName, NameStore::kLongestName);
                    info.name = info.decodedName;
                } else if (key() == "asize"sv) {
                    info.size = readSize("asize");
                } else if (key() == "dsize"sv) {
                    info.allocated = readSize("dsize");
                } else if (key() == "dev"sv) {
                    info.device = readUnsigned("dev");
                } else if (key() == "ino"sv) {
                    info.inode = readUnsigned("ino");
                    info.hasInode = true;
                } else if (key() == "nlink"sv) {
                    info.linkCount = readUnsigned("nlink");
                } else if (key() == "hlnkc"sv) {
                    info.hardLinked = in_.readBoolean();
                } else if (key() == "read_error"sv) {
                    info.readError = in_.readBoolean();
                } else if (key() == "notreg"sv) {
                    info.notRegular = in_.readBoolean();
                } else if (key() == "excluded"sv) {
                    // A reason ("othfs", "pattern", ...), or true from older writers.
                    if (in_.peek() == '"') {
                        in_.readString(text_, NameStore::kLongestName);
                        info.excluded = true;
                        info.otherVolume = text_ == "othfs" || text_ == "otherfs";
                    } else {
                        info.excluded = in_.readBoolean();
                    }
                } else if (key() == "mtime"sv) {
                    info.modified = readSigned("mtime");
                } else {
                    in_.skipValue(limits_.deepestNesting);
                }
            } while (in_.take(','));
            in_.expect('}', "\",\" or \"}\" in an info object");
        }
        if (!named)
            JsonInput::failAt(objectAt, "an entry without a name");
    }

    void checkEntryName(const Info& info) const {
        const std::string_view name = info.name;
        if (name.empty())
            JsonInput::failAt(info.nameOffset, "an empty name");
        if (name == "." || name == "..")
            JsonInput::failAt(info.nameOffset,
                              "the name \"" + std::string(name) + "\" is not an entry's");
        if (name.find('/') != std::string::npos)
            JsonInput::failAt(info.nameOffset, "a name that holds \"/\"");
        if (name.find('\0') != std::string::npos)
            JsonInput::failAt(info.nameOffset, "a name that holds a zero byte");
    }

    // The entry of a file or a subfolder (folder + 1) in the innermost open folder.
    void addEntry(const Info& info, std::uint32_t folder, std::uint64_t folderDevice) {
        checkEntryName(info);
        if (tree_->names.bytes() + info.name.size() >= std::uint64_t{NameStore::kMostBlocks} << 20)
            JsonInput::failAt(info.nameOffset, "more names than can be held");
        ExportEntry entry;
        entry.name = tree_->names.keep(info.name);
        entry.nameLength = static_cast<std::uint16_t>(info.name.size());
        entry.folder = folder;
        entry.size = info.size;
        entry.notRegular = info.notRegular;
        std::int64_t allocated = info.allocated;
        ExportIdentity identity{info.device.value_or(folderDevice), 0, 1};
        if (info.hardLinked && info.hasInode) {
            if (!info.linkCount && tree_->metadata.programName == kGdu) {
                // gdu marks the later names of a file with several links, whose bytes the
                // first name, written without a mark, carries.
                entry.size = 0;
                allocated = 0;
            } else {
                identity.inode = info.inode;
                identity.linkCount = static_cast<std::uint32_t>(
                    std::clamp<std::uint64_t>(info.linkCount.value_or(2), 2, UINT32_MAX));
            }
        }
        const bool common = identity.linkCount == 1 && identity.device == folderDevice &&
                            allocated % 512 == 0 && allocated / 512 <= UINT32_MAX &&
                            info.modified >= 0 && info.modified <= UINT32_MAX;
        if (folder == 0 && common) {
            entry.blocks = static_cast<std::uint32_t>(allocated / 512);
            entry.modified = static_cast<std::uint32_t>(info.modified);
        } else if (folder == 0) {
            if (tree_->details.size() >= UINT32_MAX - 1)
                JsonInput::failAt(info.nameOffset, "more files than can be held");
            tree_->details.push_back({identity, allocated, info.modified});
            entry.details = static_cast<std::uint32_t>(tree_->details.size());
        }
        gathered_[open_.size() - 1].push_back(entry);
        if (folder == 0) {
            ++tree_->files;
            if (open_.back().walked)
                nameGatherer_.add(info.name);
        }
        if (++entriesSinceCheck_ == 4096) {
            entriesSinceCheck_ = 0;
            checkMemory();
        }
    }

    void checkMemory() {
        memoryInEntries_ += 4096 * sizeof(ExportEntry) * 3 / 2;
        const std::uint64_t used = memoryInEntries_ + tree_->names.bytes() +
                                   tree_->folders.capacity() * sizeof(ExportFolder) +
                                   tree_->details.capacity() * sizeof(ExportDetails);
        if (used > mostMemory_)
            in_.fail("the scan in the file needs more memory than " +
                     std::to_string(mostMemory_ >> 20) + " MiB");
    }

    // A folder's array, its info object next.
    void openFolder(std::uint64_t start) {
        in_.expect('[', "a folder");
        readInfo(info_);
        if (open_.size() == limits_.deepestNesting)
            JsonInput::failAt(start, "folders nested more than " +
                                         std::to_string(limits_.deepestNesting) + " deep");
        if (tree_->folders.size() >= UINT32_MAX - 1)
            JsonInput::failAt(start, "more folders than can be held");
        const auto index = static_cast<std::uint32_t>(tree_->folders.size());
        std::uint64_t device = info_.device.value_or(0);
        if (open_.empty()) {
            if (info_.name.empty())
                JsonInput::failAt(info_.nameOffset, "the scanned path is empty");
            if (info_.name.find('\0') != std::string::npos)
                JsonInput::failAt(info_.nameOffset, "a name that holds a zero byte");
            tree_->rootName = std::string(info_.name);
        } else {
            device = info_.device.value_or(open_.back().device);
            addEntry(info_, index + 1, open_.back().device);
        }
        ExportFolder& folder = tree_->folders.emplace_back();
        folder.unreadable = info_.readError || info_.excluded;
        folder.mountPoint = info_.otherVolume && !info_.readError;
        folder.device = device;
        const bool walked = !folder.unreadable && (open_.empty() || open_.back().walked);
        open_.push_back({index, device, start, walked});
        if (gathered_.size() < open_.size())
            gathered_.emplace_back();
    }

    // The innermost folder's array has ended: its entries take their place, and no name is
    // there twice.
    void closeFolder() {
        std::vector<ExportEntry>& gathered = gathered_[open_.size() - 1];
        ExportFolder& folder = tree_->folders[open_.back().folder];
        // One allocation of the folder's size; the gathering keeps its room for the next.
        folder.entries.assign(gathered.begin(), gathered.end());
        gathered.clear();
        if (folder.entries.size() > 1 && holdsANameTwice(folder.entries)) {
            std::vector<std::string_view>& names = names_;
            names.clear();
            for (const ExportEntry& entry : folder.entries)
                names.push_back(tree_->name(entry));
            // The first name in byte order that is there twice is the one told.
            std::sort(names.begin(), names.end());
            const auto twice = std::adjacent_find(names.begin(), names.end());
            JsonInput::failAt(open_.back().start, "the folder that begins here holds the name \"" +
                                                      std::string(*twice) + "\" twice");
        }
        open_.pop_back();
    }

    // Names told apart by their hashes first: equal hashes are compared by their bytes.
    bool holdsANameTwice(const std::vector<ExportEntry>& entries) {
        std::vector<std::pair<std::size_t, std::uint32_t>>& hashes = hashes_;
        hashes.clear();
        for (std::size_t index = 0; index < entries.size(); ++index)
            hashes.emplace_back(std::hash<std::string_view>{}(tree_->name(entries[index])),
                                static_cast<std::uint32_t>(index));
        std::sort(hashes.begin(), hashes.end());
        for (std::size_t next = 1; next < hashes.size(); ++next) {
            for (std::size_t earlier = next; earlier > 0; --earlier) {
                if (hashes[earlier - 1].first != hashes[next].first)
                    break;
                if (tree_->name(entries[hashes[earlier - 1].second]) ==
                    tree_->name(entries[hashes[next].second]))
                    return true;
            }
        }
        return false;
    }

    void readTree() {
        openFolder(in_.offset());
        while (!open_.empty()) {
            if (in_.take(']')) {
                closeFolder();
                continue;
            }
            in_.expect(',', "\",\" or \"]\" in a folder");
            const int next = in_.peek();
            if (next == '[') {
                openFolder(in_.offset());
            } else if (next == '{') {
                readInfo(info_);
                addEntry(info_, 0, open_.back().device);
            } else {
                in_.fail("a folder holds only info objects and folders");
            }
        }
    }

    // The key just read; compared by length first, which tells most keys apart at once.
    std::string_view key() const { return key_; }

    JsonInput in_;
    ExportReadLimits limits_;
    std::uint64_t mostMemory_ = 0;
    std::unique_ptr<ExportTree> tree_;
    std::vector<OpenFolder> open_;
    Info info_;
    std::string key_;
    std::string text_;
    std::vector<std::string_view> names_;                        // of the folder being closed
    std::vector<std::pair<std::size_t, std::uint32_t>> hashes_;  // its names' hashes
    // The entries of each open folder, the root's first, until it closes.
    std::vector<std::vector<ExportEntry>> gathered_;
    // The names of the files a walk of the tree meets, counted on a thread of their own while
    // the reading goes on.
    std::unique_ptr<DuplicateIndex> countedNames_;
    NameFeed nameFeed_;
    NameFeed::Gatherer nameGatherer_;
    std::uint64_t memoryInEntries_ = 0;
    std::size_t entriesSinceCheck_ = 0;
};

}  // namespace

std::string ExportReadResult::message() const {
    if (!fault)
        return {};
    return "byte " + std::to_string(fault->offset) + ": " + fault->message;
}

ExportReadResult readExport(const JsonInput::Source& source, const ExportReadLimits& limits) {
    ExportReadResult result;
    Reader reader(source, limits);
    try {
        result.tree = reader.read();
    } catch (const JsonFault& fault) {
        result.fault = fault;
    } catch (const std::bad_alloc&) {
        result.fault = JsonFault{0, "not enough memory to hold the scan in the file"};
    }
    return result;
}

ExportReadResult readExportFile(const std::string& path, const ExportReadLimits& limits) {
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ExportReadResult result;
        result.fault = JsonFault{0, std::string("cannot open the file: ") + std::strerror(errno)};
        return result;
    }
    ExportReadResult result = readExport(
        [fd](char* buffer, std::size_t size) -> long {
            while (true) {
                const ssize_t got = ::read(fd, buffer, size);
                if (got >= 0 || errno != EINTR)
                    return static_cast<long>(got);
            }
        },
        limits);
    if (!standardInput)
        close(fd);
    return result;
}

}  // namespace vorlent
