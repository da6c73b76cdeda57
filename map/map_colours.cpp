#include "map/map_colours.h"

#include <algorithm>
#include <cmath>

namespace vorlent::map {

namespace {

// The hue at the start of the wheel: blue.
constexpr double kFirstHue = 0.58;

double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double wrap(double hue) {
    hue = std::fmod(hue, 1.0);
    return hue < 0 ? hue + 1 : hue;
}

}  // namespace

std::vector<QColor> itemColours(std::size_t count,
                                const std::function<const MapItem&(std::size_t)>& item,
                                bool darkBackground) {
    std::vector<QColor> colours(count);
    // Each item's share of the wheel: where it begins and how much of it it takes, as its
    // bytes stand among its parent's, so that a folder's children keep hues near its own.
    std::vector<double> begin(count, 0);
    std::vector<double> span(count, 1);
    // The position of each item among its parent's children, for the alternation.
    std::vector<std::uint32_t> sibling(count, 0);
    for (std::size_t index = 0; index < count; ++index) {
        const MapItem& parent = item(index);
        double at = begin[index];
        for (std::uint32_t c = 0; c < parent.childCount; ++c) {
            const std::size_t child = parent.firstChild + c;
            sibling[child] = c;
            begin[child] = at;
            span[child] = parent.bytes > 0 ? span[index] * static_cast<double>(item(child).bytes) /
                                                 static_cast<double>(parent.bytes)
                                           : 0;
            at += span[child];
        }
    }
    for (std::size_t index = 0; index < count; ++index) {
        const MapItem& at = item(index);
        if (at.depth == 0) {
            colours[index] = darkBackground ? QColor(88, 92, 100) : QColor(214, 216, 220);
            continue;
        }
        const double hue = wrap(kFirstHue + begin[index] + span[index] / 2);
        const bool odd = sibling[index] % 2 == 1;
        const int level = std::min<int>(at.depth, 8) - 1;
        double lightness = darkBackground ? 0.52 - 0.035 * level : 0.48 + 0.045 * level;
        lightness += odd ? 0.07 : 0;
        double saturation = std::max(0.4, 0.66 - 0.03 * level);
        if (at.kind == ItemKind::Files)
            saturation = 0.14;
        if (at.kind == ItemKind::Smaller) {
            saturation = 0;
            lightness = darkBackground ? 0.38 : 0.70;
        }
        colours[index] = QColor::fromHslF(static_cast<float>(hue), static_cast<float>(saturation),
                                          static_cast<float>(std::clamp(lightness, 0.2, 0.85)));
    }
    return colours;
}

QColor textColourOn(const QColor& fill) {
    return relativeLuminance(fill) > 0.28 ? QColor(Qt::black) : QColor(Qt::white);
}

bool isDark(const QColor& background) {
    return relativeLuminance(background) < 0.3;
}

}  // namespace vorlent::map
