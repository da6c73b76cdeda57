#include "engine/fs/trash/trash_info.h"

namespace vorlent {

namespace {

bool isUnreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
           byte == '~' || byte == '/';
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentEncodePath(std::string_view path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    for (char character : path) {
        const auto byte = static_cast<unsigned char>(character);
        if (isUnreserved(byte)) {
            text.push_back(character);
        } else {
            text.push_back('%');
            text.push_back(kDigits[byte >> 4]);
            text.push_back(kDigits[byte & 0xF]);
        }
    }
    return text;
}

std::string percentDecodePath(std::string_view text) {
    std::string path;
    path.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size()) {
            const int high = hexValue(text[at + 1]);
            const int low = hexValue(text[at + 2]);
            if (high >= 0 && low >= 0) {
                path.push_back(static_cast<char>(high * 16 + low));
                at += 2;
                continue;
            }
        }
        path.push_back(text[at]);
    }
    return path;
}

std::string trashDeletionDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, length);
}

std::string trashInfoText(std::string_view originalPath, std::time_t when) {
    std::string text = "[Trash Info]\nPath=";
    text += percentEncodePath(originalPath);
    text += "\nDeletionDate=";
    text += trashDeletionDate(when);
    text += "\n";
    return text;
}

}  // namespace vorlent
