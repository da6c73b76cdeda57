#include "session/cleanup/cleanup_actions.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/capped_sum.h"
#include "session/scan/folder_paths.h"

namespace vorlent {

namespace {

// The names from the root's child down to the folder, joined by "/".
std::string relativePathOf(const FolderNode& folder) {
    std::vector<const std::string*> names;
    for (const FolderNode* at = &folder; at->parent != nullptr; at = at->parent)
        names.push_back(&at->record.FolderName);
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty())
            path.push_back('/');
        path += **name;
    }
    return path;
}

// The identity the scan listed, on the drive's mount: a file's device as listed, a folder's
// the drive's (the walk never enters another mount).
void listedAs(ListedEntry& way, const VolumeIdentity& volume, std::uint64_t device,
              std::uint64_t inode, const InodeLife& life) {
    way.device = device;
    way.inode = inode;
    way.mount = volume.mount();
    way.life = life;
}

std::string firstName(const std::string& relativePath) {
    return relativePath.substr(0, relativePath.find('/'));
}

}  // namespace

std::string whyUnchanged(int error) {
    switch (error) {
        case ESTALE:
            return "it changed since the scan (Rescan folder shows it as it is now)";
        case ENOENT:
            return "it no longer exists";
        case ELOOP:
        case ENOTDIR:
            return "a symbolic link now lies on its way";
        case EXDEV:
            return "its way leaves the drive";
        case EBUSY:
            return "another volume is mounted there";
        case EISDIR:
            return "it is a folder now";
        case EACCES:
        case EPERM:
            return "permission was denied";
        case EROFS:
            return "the drive is read-only";
        case EINVAL:
            return "its name cannot be used";
        default:
            return std::strerror(error);
    }
}

CleanUpActions::CleanUpActions(ScanModel& model, ScanRun& run, CleanUpFileSystem& files,
                               CleanUpView& view, const ValueFormat& format, std::string homeTrash,
                               unsigned user)
    : model_(model),
      run_(run),
      files_(files),
      view_(view),
      format_(format),
      homeTrash_(std::move(homeTrash)),
      volumeTrashName_(".Trash-" + std::to_string(user)) {}

bool CleanUpActions::mayAct() const {
    const ScanFlags& flags = model_.flags;
    // The root is looked at only once no scan runs: a refresh replaces it while one does.
    const ScanDrive& drive = run_.scanDrive();
    return !flags.ScanRunning && !flags.ShutdownRequested && !flags.StartupQuiet &&
           model_.root != nullptr && drive.drive.has_value() &&
           files_.changesIn(drive.drive->mountPoint);
}

std::optional<ChosenItem> CleanUpActions::folderItem(const FolderNode& folder) const {
    const ScanDrive& drive = run_.scanDrive();
    if (folder.parent == nullptr || !drive.drive)
        return std::nullopt;
    ChosenItem chosen;
    chosen.item.way.volumeRoot = drive.drive->mountPoint;
    chosen.item.way.relativePath = relativePathOf(folder);
    chosen.item.kind = ItemKind::kFolder;
    chosen.item.way.isFolder = true;
    listedAs(chosen.item.way, model_.volume, model_.volume.device(), folder.inode, folder.life());
    chosen.item.files = folder.record.FileCount.get();
    chosen.item.folders = folder.record.SubFolderCount.get();
    chosen.pathText = folderPathText(folder);
    chosen.bytes = folder.record.total();
    chosen.files = cappedSum(folder.record.FileCount.get(), folder.record.SubFileCount.get());
    return chosen;
}

std::optional<ChosenItem> CleanUpActions::fileItem(const FolderNode& folder, std::string_view name,
                                                   std::int64_t size,
                                                   const EntryIdentity& identity) const {
    const ScanDrive& drive = run_.scanDrive();
    if (!drive.drive || name.empty())
        return std::nullopt;
    ChosenItem chosen;
    chosen.item.way.volumeRoot = drive.drive->mountPoint;
    chosen.item.way.relativePath = relativePathOf(folder);
    if (!chosen.item.way.relativePath.empty())
        chosen.item.way.relativePath.push_back('/');
    chosen.item.way.relativePath.append(name);
    listedAs(chosen.item.way, model_.volume, identity.device, identity.inode, identity.life);
    chosen.item.kind = ItemKind::kFile;
    chosen.item.size = size;
    chosen.pathText = folderPathText(folder);
    if (chosen.pathText.empty() || chosen.pathText.back() != '\\')
        chosen.pathText.push_back('\\');
    chosen.pathText.append(name);
    chosen.bytes = size;
    chosen.files = 1;
    return chosen;
}

std::optional<ChosenItem> CleanUpActions::fileItemIn(const std::string& nativeFolder,
                                                     const std::string& folderPathText,
                                                     std::string_view name, std::int64_t size,
                                                     const EntryIdentity& identity) const {
    const ScanDrive& drive = run_.scanDrive();
    if (!drive.drive || name.empty())
        return std::nullopt;
    const std::string& mount = drive.drive->mountPoint;
    const std::string below = mount.empty() || mount.back() != '/' ? mount + "/" : mount;
    std::string relative;
    if (nativeFolder != mount) {
        if (nativeFolder.compare(0, below.size(), below) != 0)
            return std::nullopt;
        relative = nativeFolder.substr(below.size());
    }
    ChosenItem chosen;
    chosen.item.way.volumeRoot = mount;
    chosen.item.way.relativePath =
        relative.empty() ? std::string(name) : relative + "/" + std::string(name);
    listedAs(chosen.item.way, model_.volume, identity.device, identity.inode, identity.life);
    chosen.item.kind = ItemKind::kFile;
    chosen.item.size = size;
    chosen.pathText = folderPathText + "\\" + std::string(name);
    chosen.bytes = size;
    chosen.files = 1;
    return chosen;
}

bool CleanUpActions::liesInTrash(const ChosenItem& chosen) const {
    const std::string first = firstName(chosen.item.way.relativePath);
    if (first == volumeTrashName_ || first == ".Trash")
        return true;
    if (homeTrash_.empty())
        return false;
    const std::string native = chosen.item.way.nativePath();
    const auto below = [](const std::string& path, const std::string& folder) {
        return path.compare(0, folder.size() + 1, folder + "/") == 0;
    };
    // A folder that holds the home trash cannot move into it either.
    return native == homeTrash_ || below(native, homeTrash_) || below(homeTrash_, native);
}

std::string CleanUpActions::itemsText(const std::vector<ChosenItem>& items) const {
    if (items.size() == 1)
        return items.front().pathText;
    return format_.FormatCount(static_cast<std::int64_t>(items.size())) + " items";
}

std::string CleanUpActions::deletionQuestion(const std::vector<ChosenItem>& items) const {
    std::int64_t bytes = 0;
    std::int64_t files = 0;
    bool folders = false;
    for (const ChosenItem& chosen : items) {
        bytes = cappedSum(bytes, chosen.bytes);
        files = cappedSum(files, chosen.files);
        folders = folders || chosen.item.kind == ItemKind::kFolder;
    }
    std::string question = "Delete " + itemsText(items) + "?\n\n" + format_.FormatSize(bytes);
    if (folders || items.size() > 1)
        question += " in " + format_.FormatCount(files) + (files == 1 ? " file" : " files");
    question += ". This cannot be undone.";
    return question;
}

bool CleanUpActions::moveToTrash(std::vector<ChosenItem> items) {
    if (!mayAct() || items.empty())
        return false;
    view_.setStatus("Moving " + itemsText(items) + " to the Trash...");
    return run_.RefreshScan([this, items] { trashAll(items); },
                            [this] {
                                std::vector<ChosenItem> offered;
                                std::string why;
                                {
                                    std::lock_guard lock(offerMutex_);
                                    offered.swap(noTrash_);
                                    why.swap(noTrashWhy_);
                                }
                                if (!offered.empty())
                                    view_.offerDeletion(std::move(offered), why);
                            });
}

void CleanUpActions::trashAll(const std::vector<ChosenItem>& items) {
    std::vector<const ChosenItem*> moved;
    std::int64_t bytes = 0;
    std::string failures;
    std::vector<ChosenItem> noTrash;
    std::string noTrashWhy;
    for (const ChosenItem& chosen : items) {
        const TrashOutcome outcome = files_.moveToTrash(chosen.item);
        if (outcome.error == 0) {
            moved.push_back(&chosen);
            bytes = cappedSum(bytes, chosen.bytes);
        } else if (outcome.noTrash) {
            if (noTrashWhy.empty())
                noTrashWhy = "There is no Trash that can take " + chosen.pathText + " (" +
                             whyUnchanged(outcome.error) + ").";
            noTrash.push_back(chosen);
        } else {
            failures += chosen.pathText + " was not moved: " + whyUnchanged(outcome.error) + ".\n";
        }
    }
    if (!moved.empty()) {
        const std::string what =
            moved.size() == 1
                ? moved.front()->pathText
                : format_.FormatCount(static_cast<std::int64_t>(moved.size())) + " items";
        view_.setStatus("Moved " + what + " (" + format_.FormatSize(bytes) +
                        ") to the Trash; the space comes back when the Trash is emptied");
    } else {
        view_.setStatus("Ready");
    }
    if (!failures.empty())
        view_.showMessage(failures.substr(0, failures.size() - 1));
    if (!noTrash.empty()) {
        std::lock_guard lock(offerMutex_);
        noTrash_ = std::move(noTrash);
        noTrashWhy_ = std::move(noTrashWhy);
    }
}

bool CleanUpActions::deleteItems(std::vector<ChosenItem> items) {
    if (!mayAct() || items.empty())
        return false;
    view_.setStatus("Deleting " + itemsText(items) + "...");
    return run_.RefreshScan([this, items] { deleteAll(items); });
}

void CleanUpActions::deleteAll(const std::vector<ChosenItem>& items) {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t folders = 0;
    std::int64_t deletedItems = 0;
    std::string report;
    for (const ChosenItem& chosen : items) {
        if (chosen.item.kind == ItemKind::kFile) {
            const int error = files_.deleteFile(chosen.item);
            if (error == 0) {
                ++files;
                ++deletedItems;
                bytes = cappedSum(bytes, chosen.bytes);
            } else {
                report += chosen.pathText + " was not deleted: " + whyUnchanged(error) + ".\n";
            }
            continue;
        }
        const FolderRemoval removal = files_.deleteFolder(chosen.item);
        if (removal.error != 0) {
            report += chosen.pathText + " was not deleted: " + whyUnchanged(removal.error) + ".\n";
            continue;
        }
        files = cappedSum(files, removal.filesRemoved);
        bytes = cappedSum(bytes, removal.bytesRemoved);
        folders = cappedSum(folders, removal.foldersRemoved);
        if (removal.removedAll()) {
            ++deletedItems;
            continue;
        }
        report += chosen.pathText + ": " + format_.FormatCount(removal.filesRemoved) + " files (" +
                  format_.FormatSize(removal.bytesRemoved) + ") and " +
                  format_.FormatCount(removal.foldersRemoved) + " folders were deleted; " +
                  format_.FormatCount(removal.filesLeft) + " files and " +
                  format_.FormatCount(removal.foldersLeft) + " folders were left (" +
                  whyUnchanged(removal.firstLeftError) + ").\n";
    }
    if (files > 0 || folders > 0) {
        std::string status = "Deleted ";
        if (deletedItems == static_cast<std::int64_t>(items.size()) && items.size() == 1)
            status += items.front().pathText + ": ";
        status += format_.FormatCount(files) + (files == 1 ? " file" : " files");
        if (folders > 0)
            status +=
                " in " + format_.FormatCount(folders) + (folders == 1 ? " folder" : " folders");
        status += " (" + format_.FormatSize(bytes) + ")";
        view_.setStatus(status);
    } else {
        view_.setStatus("Ready");
    }
    if (!report.empty())
        view_.showMessage(report.substr(0, report.size() - 1));
}

bool CleanUpActions::rescanFolder(const std::string& pathText) {
    if (!mayAct())
        return false;
    view_.setStatus("Rescanning " + pathText + "...");
    return run_.RefreshScan({}, [this] { view_.setStatus("Ready"); });
}

}  // namespace vorlent
