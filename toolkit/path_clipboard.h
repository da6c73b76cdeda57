#pragma once
// A native path as the clipboard carries it, in forms that name the very file: a Linux path
// is bytes, and a name that is not valid UTF-8 decoded for display (U+FFFD) names no file.
//  - text/uri-list: the file URL with every byte that a URL may not hold percent-encoded,
//    which file managers paste as the file;
//  - text: the path itself where it is valid UTF-8 without control characters (what a user
//    reads and types); otherwise the whole path in the shell's $'...' quoting, in which each
//    odd byte is written as \xHH, so that a shell reads it back to the same bytes.

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

namespace vorlent::toolkit {

// The text form: the path as it is, or quoted for the shell when it holds an odd byte.
std::string clipboardPathText(std::string_view nativePath);

// The path in $'...' quoting: printable ASCII and whole UTF-8 characters as they are, "\" and
// "'" escaped, every other byte as \xHH.
std::string shellQuoted(std::string_view bytes);

// The text/uri-list form: "file://", the percent-encoded path, CR LF.
QByteArray fileUriList(std::string_view nativePath);

// Both forms, for the clipboard.
std::unique_ptr<QMimeData> pathClipboardData(std::string_view nativePath);

}  // namespace vorlent::toolkit
