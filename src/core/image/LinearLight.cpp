#include "core/image/LinearLight.h"

#include <cmath>
#include <cstddef>

const std::array<float, 256> &LinearLevels()
{
    static const std::array<float, 256> levels = [] {
        std::array<float, 256> linear{};
        for (std::size_t level = 0; level < linear.size(); ++level) {
            const double value = static_cast<double>(level) / 255.0;
            linear[level] = static_cast<float>(
                value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4));
        }
        return linear;
    }();
    return levels;
}
