#include "map/map_colours.h"

#include <algorithm>
#include <cmath>

namespace vorlent::map {

namespace {

// Successive hues a golden section of the wheel apart never fall close to each other.
constexpr double kHueStep = 0.381966;
constexpr double kFirstHue = 0.58;
// Children drift a little from their parent's hue, alternately to either side.
constexpr double kHueDrift = 0.03;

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
    std::vector<double> hues(count, kFirstHue);
    // The position of each item among its parent's children, for the alternation.
    std::vector<std::uint32_t> sibling(count, 0);
    for (std::size_t index = 0; index < count; ++index) {
        const MapItem& parent = item(index);
        for (std::uint32_t c = 0; c < parent.childCount; ++c)
            sibling[parent.firstChild + c] = c;
    }
    for (std::size_t index = 0; index < count; ++index) {
        const MapItem& at = item(index);
        const std::uint32_t position = sibling[index];
        if (at.depth == 0) {
            colours[index] = darkBackground ? QColor(88, 92, 100) : QColor(214, 216, 220);
            continue;
        }
        const double parentHue = at.parent >= 0 ? hues[static_cast<std::size_t>(at.parent)] : 0;
        const double hue = at.depth == 1
                               ? wrap(kFirstHue + position * kHueStep)
                               : wrap(parentHue + (position % 2 ? kHueDrift : -kHueDrift));
        hues[index] = hue;
        const int level = std::min<int>(at.depth, 8) - 1;
        double lightness = darkBackground ? 0.56 - 0.04 * level : 0.50 + 0.045 * level;
        lightness += position % 2 ? 0.05 : 0;
        double saturation = std::max(0.35, 0.62 - 0.03 * level);
        if (at.kind == ItemKind::Files)
            saturation = 0.16;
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
