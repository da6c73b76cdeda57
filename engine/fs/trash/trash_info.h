#pragma once
// The text of a trash's info file: "[Trash Info]", the item's original path percent-encoded
// as in URLs, and the moment it was trashed in local time, as the desktop's file managers and
// trash-cli read them back.

#include <ctime>
#include <string>
#include <string_view>

namespace vorlent {

// Every byte but the unreserved ones of URLs (letters, digits, "-", ".", "_", "~") and "/"
// becomes "%" and two upper-case hexadecimal digits; bytes of names that are not UTF-8 too.
std::string percentEncodePath(std::string_view path);
// The reverse; a "%" not followed by two hexadecimal digits stays as it is.
std::string percentDecodePath(std::string_view text);

// "YYYY-MM-DDThh:mm:ss" in local time.
std::string trashDeletionDate(std::time_t when);

// The whole file, each line ended by "\n". The path is absolute for the home trash and
// relative to the volume's top folder for a volume's own trash.
std::string trashInfoText(std::string_view originalPath, std::time_t when);

}  // namespace vorlent
