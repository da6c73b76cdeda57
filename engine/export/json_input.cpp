#include "engine/export/json_input.h"

#include <array>
#include <utility>
#include <vector>

#include "engine/export/json_text.h"

namespace vorlent {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// A string of a value passed over is never kept; the bound keeps a huge one from being held.
constexpr std::size_t kLongestSkippedString = 1 << 20;

bool isDigit(int byte) {
    return byte >= '0' && byte <= '9';
}

// The bytes that end a run of plain string bytes: the quote, the backslash, control bytes.
constexpr auto kEndsPlainRun = [] {
    std::array<bool, 256> ends{};
    for (int byte = 0; byte < 0x20; ++byte)
        ends[byte] = true;
    ends['"'] = true;
    ends['\\'] = true;
    return ends;
}();

std::string describe(int byte) {
    if (byte < 0)
        return "the end of the file";
    if (byte >= 0x21 && byte < 0x7f)
        return std::string("\"") + static_cast<char>(byte) + "\"";
    static constexpr char kHex[] = "0123456789abcdef";
    return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 0xf];
}

}  // namespace

JsonInput::JsonInput(Source source) : source_(std::move(source)) {
    buffer_.resize(kBufferSize);
}

int JsonInput::refill() {
    if (ended_)
        return -1;
    consumed_ += filled_;
    position_ = filled_ = 0;
    const long got = source_(buffer_.data(), buffer_.size());
    if (got < 0)
        fail("the file could not be read");
    if (got == 0) {
        ended_ = true;
        return -1;
    }
    filled_ = static_cast<std::size_t>(got);
    return static_cast<unsigned char>(buffer_[0]);
}

int JsonInput::peek() {
    skipSpace();
    return peekByte();
}

bool JsonInput::take(char wanted) {
    if (peek() != static_cast<unsigned char>(wanted))
        return false;
    ++position_;
    return true;
}

void JsonInput::expect(char wanted, std::string_view what) {
    const int byte = peek();
    if (byte != static_cast<unsigned char>(wanted))
        fail("expected " + std::string(what) + ", found " + describe(byte));
    ++position_;
}

std::uint32_t JsonInput::readHexQuad() {
    std::uint32_t value = 0;
    for (int digit = 0; digit < 4; ++digit) {
        const int byte = nextByte();
        value <<= 4;
        if (isDigit(byte))
            value |= static_cast<std::uint32_t>(byte - '0');
        else if (byte >= 'a' && byte <= 'f')
            value |= static_cast<std::uint32_t>(byte - 'a' + 10);
        else if (byte >= 'A' && byte <= 'F')
            value |= static_cast<std::uint32_t>(byte - 'A' + 10);
        else
            fail("a \\u escape needs four hexadecimal digits");
    }
    return value;
}

void JsonInput::readString(std::string& out, std::size_t maxLength) {
    out.clear();
    expect('"', "a string");
    const std::uint64_t start = offset() - 1;
    while (true) {
        if (out.size() > maxLength)
            failAt(start, "a string longer than " + std::to_string(maxLength) + " bytes");
        // The plain bytes of the buffer in one go.
        std::size_t run = position_;
        const char* bytes = buffer_.data();
        while (run < filled_ && !kEndsPlainRun[static_cast<unsigned char>(bytes[run])])
            ++run;
        out.append(buffer_, position_, run - position_);
        position_ = run;
        const int byte = nextByte();
        if (byte < 0)
            fail("the file ends inside a string");
        if (byte == '"')
            break;
        if (byte < 0x20) {
            --position_;
            fail("a control character inside a string (it must be escaped)");
        }
        if (byte != '\\') {
            out.push_back(static_cast<char>(byte));
            continue;
        }
        const int escaped = nextByte();
        switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out.push_back(static_cast<char>(escaped));
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                const std::uint64_t escapeAt = offset() - 2;
                std::uint32_t unit = readHexQuad();
                if (unit >= 0xd800 && unit < 0xdc00) {
                    // A first half: the second must follow at once.
                    if (nextByte() != '\\' || nextByte() != 'u')
                        failAt(escapeAt, "a UTF-16 high surrogate without its low half");
                    const std::uint32_t low = readHexQuad();
                    if (low < 0xdc00 || low >= 0xe000)
                        failAt(escapeAt, "a UTF-16 high surrogate without its low half");
                    appendUtf8(out, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                } else if (unit >= 0xdc80 && unit < 0xdd00) {
                    // A lone low half from 0xdc80 stands for the byte 0x80 and above that
                    // could not be decoded (the form Python gives undecodable bytes).
                    out.push_back(static_cast<char>(unit - 0xdc00));
                } else if (unit >= 0xdc00 && unit < 0xe000) {
                    failAt(escapeAt, "a UTF-16 low surrogate without its high half");
                } else {
                    appendUtf8(out, unit);
                }
                break;
            }
            default:
                --position_;
                fail("an unknown escape in a string");
        }
    }
}

JsonInput::Number JsonInput::readWholeNumber() {
    Number number;
    skipSpace();
    const std::uint64_t start = offset();
    if (peekByte() == '-') {
        number.negative = true;
        ++position_;
    }
    if (!isDigit(peekByte()))
        fail("expected a number, found " + describe(peekByte()));
    const bool leadingZero = peekByte() == '0';
    std::size_t digits = 0;
    while (isDigit(peekByte())) {
        const auto digit = static_cast<std::uint64_t>(nextByte() - '0');
        if (number.magnitude > (UINT64_MAX - digit) / 10)
            failAt(start, "a number larger than 64 bits hold");
        number.magnitude = number.magnitude * 10 + digit;
        ++digits;
    }
    if (leadingZero && digits > 1)
        failAt(start, "a number with a leading zero");
    const int after = peekByte();
    if (after == '.' || after == 'e' || after == 'E')
        failAt(start, "expected a whole number");
    return number;
}

void JsonInput::readLiteral(std::string_view rest) {
    for (const char wanted : rest) {
        if (nextByte() != static_cast<unsigned char>(wanted)) {
            --position_;
            fail("an unknown word (true, false or null expected)");
        }
    }
}

bool JsonInput::readBoolean() {
    const int byte = peek();
    if (byte == 't') {
        readLiteral("true");
        return true;
    }
    if (byte == 'f') {
        readLiteral("false");
        return false;
    }
    fail("expected true or false, found " + describe(byte));
}

void JsonInput::skipNumber() {
    if (peekByte() == '-')
        ++position_;
    if (!isDigit(peekByte()))
        fail("expected a value, found " + describe(peekByte()));
    while (isDigit(peekByte()))
        ++position_;
    if (peekByte() == '.') {
        ++position_;
        if (!isDigit(peekByte()))
            fail("a number needs digits after its point");
        while (isDigit(peekByte()))
            ++position_;
    }
    if (peekByte() == 'e' || peekByte() == 'E') {
        ++position_;
        if (peekByte() == '+' || peekByte() == '-')
            ++position_;
        if (!isDigit(peekByte()))
            fail("a number needs digits in its exponent");
        while (isDigit(peekByte()))
            ++position_;
    }
}

void JsonInput::skipValue(std::size_t maxDepth) {
    // The open arrays and objects, innermost last: ']' or '}'. In an object a key comes first.
    std::vector<char> open;
    std::string scratch;
    while (true) {
        const int byte = peek();
        if (byte == '[' || byte == '{') {
            if (open.size() == maxDepth)
                fail("values nested more than " + std::to_string(maxDepth) + " deep");
            ++position_;
            open.push_back(byte == '[' ? ']' : '}');
            const int first = peek();
            if (first == static_cast<unsigned char>(open.back())) {
                ++position_;
                open.pop_back();
            } else {
                if (open.back() == '}') {
                    readString(scratch, kLongestSkippedString);
                    expect(':', "\":\"");
                }
                continue;
            }
        } else if (byte == '"') {
            readString(scratch, kLongestSkippedString);
        } else if (byte == 't' || byte == 'f') {
            readBoolean();
        } else if (byte == 'n') {
            readLiteral("null");
        } else {
            skipNumber();
        }
        // After a value: the next one of the container, or its end.
        while (!open.empty()) {
            if (take(',')) {
                if (open.back() == '}') {
                    readString(scratch, kLongestSkippedString);
                    expect(':', "\":\"");
                }
                break;
            }
            const char closing = open.back();
            expect(closing, closing == ']' ? "\",\" or \"]\"" : "\",\" or \"}\"");
            open.pop_back();
        }
        if (open.empty())
            return;
    }
}

}  // namespace vorlent
