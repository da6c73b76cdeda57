#pragma once
// Moving a listed file or folder to the Trash on the machine, as the freedesktop.org Trash
// standard says, so that the desktop's file manager shows it there and can put it back.
//
// The item is reached again from its volume's root without following a link (removal/
// listed_item_reach.h). The trash is the home trash when the item lies on the file system of
// the user's data folder; otherwise the volume's own: its top folder's .Trash/UID when .Trash
// is a real folder (not a link) with the sticky bit, else .Trash-UID, made with mode 0700 and
// used only while it is the user's own real folder. The info file is made first, exclusively,
// which reserves the name; then the item is renamed into files/ under that name in one step,
// relative to open descriptors, never replacing anything and never copied. When the rename
// fails the info file goes again.

#include <sys/types.h>

#include <ctime>
#include <string>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/fs/removal/listed_item_reach.h"

namespace vorlent {

// Where the trashes of this user are.
struct TrashPlaces {
    // $XDG_DATA_HOME/Trash, or ~/.local/share/Trash; empty when there is no home folder.
    std::string homeTrash;
    uid_t user = 0;

    // From the environment and the effective user of this process.
    static TrashPlaces ofThisProcess();
};

struct TrashOutcome {
    // 0 when the item lies in the Trash now, else an error number; nothing was moved then.
    int error = 0;
    // No trash could be used for the item (a read-only volume, no permission, a trash that is
    // a link): the caller offers to delete it instead.
    bool noTrash = false;
    std::string trashFolder;  // the trash used, the folder that holds files/ and info/
    std::string trashedName;  // the item's name in files/ and, with ".trashinfo", in info/
};

// Moves the item reached (listed_item_reach.h) into the trash; originalPath is its native
// path, as the info file records it.
TrashOutcome trashReachedItem(ReachedItem& item, const std::string& originalPath,
                              const TrashPlaces& places, std::time_t now);

// The top folder of the volume that holds the folder open at that descriptor: the mount
// point of its mount, from the mount table; empty when it cannot be told.
std::string mountPointOf(int folder);

}  // namespace vorlent
