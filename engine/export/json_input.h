#pragma once
// The JSON pieces an export file is made of, read from a stream of bytes one buffer at a time
// with the byte offset of every piece at hand: strings as bytes (raw bytes of 0x80 and above
// kept as they are, \u escapes turned into UTF-8), whole numbers checked against 64 bits, and
// any value skipped without recursion. A fault throws JsonFault, naming where it lies.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlent {

struct JsonFault {
    std::uint64_t offset = 0;  // of the first byte that is wrong
    std::string message;
};

class JsonInput {
public:
    // Fills the buffer with up to size bytes; 0 at the end; -1 on a read error.
    using Source = std::function<long(char* buffer, std::size_t size)>;
    explicit JsonInput(Source source);

    // The offset of the next byte not yet taken.
    std::uint64_t offset() const { return consumed_ + position_; }
    // The next byte after any white space, not taken; -1 at the end.
    int peek();
    // Takes the next byte after any white space, which must be that one.
    void expect(char wanted, std::string_view what);
    // The next byte after any white space is that one: it is taken.
    bool take(char wanted);

    // A string of at most maxLength bytes once decoded.
    void readString(std::string& out, std::size_t maxLength);
    // A whole number; overflow, a fraction or an exponent is a fault.
    struct Number {
        bool negative = false;
        std::uint64_t magnitude = 0;
    };
    Number readWholeNumber();
    bool readBoolean();
    // Skips one value of any kind, nested at most maxDepth deep.
    void skipValue(std::size_t maxDepth);

    // The bytes in the buffer not yet taken (perhaps none): for a reader's fast path over the
    // common pieces, which takes them with advance and leaves anything else to the calls above.
    std::string_view buffered() const { return {buffer_.data() + position_, filled_ - position_}; }
    void advance(std::size_t count) { position_ += count; }

    [[noreturn]] void fail(std::string message) const { failAt(offset(), std::move(message)); }
    [[noreturn]] static void failAt(std::uint64_t offset, std::string message) {
        throw JsonFault{offset, std::move(message)};
    }

private:
    // The byte at the position, -1 at the end; the buffer is refilled only at its end.
    int peekByte() {
        return position_ < filled_ ? static_cast<unsigned char>(buffer_[position_]) : refill();
    }
    int nextByte() {  // -1 at the end
        const int byte = peekByte();
        if (byte >= 0)
            ++position_;
        return byte;
    }
    void skipSpace() {
        while (true) {
            const int byte = peekByte();
            if (byte != ' ' && byte != '\n' && byte != '\r' && byte != '\t')
                return;
            ++position_;
        }
    }
    int refill();
    void readLiteral(std::string_view rest);
    void skipNumber();
    std::uint32_t readHexQuad();

    Source source_;
    std::string buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t consumed_ = 0;  // bytes of the buffers before this one
    bool ended_ = false;
};

}  // namespace vorlent
