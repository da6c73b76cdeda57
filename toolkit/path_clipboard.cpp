#include "toolkit/path_clipboard.h"

#include <cstdint>

namespace vorlent::toolkit {

namespace {

// The length of the valid UTF-8 character that starts at `at` (1 to 4 bytes), or 0 when the
// bytes there are no valid character (overlong forms and surrogates included).
std::size_t utf8CharacterAt(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3fu);
    }
    const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

bool isControl(std::uint8_t byte) {
    return byte < 0x20 || byte == 0x7f;
}

// Valid UTF-8 without control characters: text that reads and pastes as it is.
bool isPlainText(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8CharacterAt(bytes, at);
        if (length == 0 || (length == 1 && isControl(static_cast<std::uint8_t>(bytes[at]))))
            return false;
        at += length;
    }
    return true;
}

}  // namespace

std::string shellQuoted(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "$'";
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        const std::size_t length = utf8CharacterAt(bytes, at);
        if (byte == '\\' || byte == '\'') {
            quoted.push_back('\\');
            quoted.push_back(static_cast<char>(byte));
            ++at;
        } else if (length == 0 || (length == 1 && isControl(byte))) {
            // Always two hex digits: the shell reads at most two, so a digit that follows
            // cannot join the escape.
            quoted += "\\x";
            quoted.push_back(kHex[byte >> 4]);
            quoted.push_back(kHex[byte & 0x0f]);
            ++at;
        } else {
            quoted.append(bytes.substr(at, length));
            at += length;
        }
    }
    quoted.push_back('\'');
    return quoted;
}

std::string clipboardPathText(std::string_view nativePath) {
    return isPlainText(nativePath) ? std::string(nativePath) : shellQuoted(nativePath);
}

QByteArray fileUriList(std::string_view nativePath) {
    const QByteArray bytes(nativePath.data(), static_cast<qsizetype>(nativePath.size()));
    // Byte by byte: QUrl's own encoding takes text, which would have decoded the bytes.
    return QByteArrayLiteral("file://") + bytes.toPercentEncoding("/") + QByteArrayLiteral("\r\n");
}

std::unique_ptr<QMimeData> pathClipboardData(std::string_view nativePath) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), fileUriList(nativePath));
    data->setText(QString::fromUtf8(clipboardPathText(nativePath)));
    return data;
}

}  // namespace vorlent::toolkit
