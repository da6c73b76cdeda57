// Turns a screenshot of xwd (X window dump, 24 or 32 bits a pixel, as Xvfb gives it) into a
// PNG file, and tells whether a part of it is painted: a window part that was never drawn
// shows black on Xvfb.
// Usage: xwd_picture IN.xwd OUT.png [X Y WIDTH HEIGHT]
// Exit code 0; 1 when the part given is mostly black (more than half its pixels); 2 when the
// dump cannot be read.

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QSet>
#include <array>
#include <cstdint>
#include <cstdio>

namespace {

std::uint32_t bigEndianAt(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The colour component under the mask, scaled to 0..255.
int component(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const std::uint32_t largest = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255u / largest);
}

QImage readXwd(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    if (bytes.size() < 100)
        return {};
    std::array<std::uint32_t, 25> header{};
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i] = bigEndianAt(bytes, static_cast<qsizetype>(i * 4));
    const std::uint32_t headerSize = header[0], format = header[2], width = header[4],
                        height = header[5], byteOrder = header[7], bitsPerPixel = header[11],
                        bytesPerLine = header[12], redMask = header[14], greenMask = header[15],
                        blueMask = header[16], colours = header[19];
    const qsizetype pixelsAt = headerSize + colours * 12;
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) ||
        bytes.size() < pixelsAt + static_cast<qsizetype>(bytesPerLine) * height)
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    const int step = static_cast<int>(bitsPerPixel / 8);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const qsizetype at = pixelsAt + static_cast<qsizetype>(y) * bytesPerLine + x * step;
            std::uint32_t pixel = 0;
            for (int i = 0; i < step; ++i) {
                const auto byte = static_cast<std::uint8_t>(bytes[at + i]);
                pixel |= byteOrder == 0 ? static_cast<std::uint32_t>(byte) << (8 * i)
                                        : static_cast<std::uint32_t>(byte) << (8 * (step - 1 - i));
            }
            image.setPixel(static_cast<int>(x), static_cast<int>(y),
                           qRgb(component(pixel, redMask), component(pixel, greenMask),
                                component(pixel, blueMask)));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: xwd_picture IN.xwd OUT.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    const QImage image = readXwd(QString::fromLocal8Bit(argv[1]));
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot read %s or write %s\n", argv[1], argv[2]);
        return 2;
    }
    if (argc == 3)
        return 0;
    const QRect part(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                     std::atoi(argv[6]));
    long black = 0;
    long all = 0;
    QSet<QRgb> shades;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const QRgb pixel = image.pixel(x, y) & 0xffffffu;
            ++all;
            black += pixel == 0 ? 1 : 0;
            shades.insert(pixel);
        }
    }
    std::printf("%ld of %ld pixels black, %lld shades\n", black, all,
                static_cast<long long>(shades.size()));
    return all > 0 && black * 2 <= all ? 0 : 1;
}
