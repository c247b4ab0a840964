/*
 * Holds the parts of a pen that need more than a setter: choosing a custom dash pattern, turning
 * the dash style into lengths, and checking the numbers. DashLengths reports an unusable pattern
 * as empty, the same answer as for a solid pen.
 */
#include "graphics/Pen.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::graphics {

void Pen::SetDashPattern(std::vector<double> pattern)
{
    m_customPattern = std::move(pattern);
    m_dashStyle = DashStyle::Custom;
}

std::vector<double> Pen::DashLengths() const
{
    std::vector<double> units;
    switch (m_dashStyle) {
    case DashStyle::Solid:
        return {};
    case DashStyle::Dash:
        units = {3, 1};
        break;
    case DashStyle::Dot:
        units = {1, 1};
        break;
    case DashStyle::DashDot:
        units = {3, 1, 1, 1};
        break;
    case DashStyle::DashDotDot:
        units = {3, 1, 1, 1, 1, 1};
        break;
    case DashStyle::Custom:
        units = m_customPattern;
        break;
    }
    double total = 0.0;
    for (double u : units) {
        // One negative or non-finite entry discards the whole pattern.
        if (!std::isfinite(u) || u < 0.0) {
            return {};
        }
        total += u;
    }
    // A pattern of zeros only would never advance along the line.
    if (units.empty() || !(total > 0.0)) {
        return {};
    }
    // Width 2 turns {3, 1} into {6, 2}; width 0.5 leaves it at {3, 1}.
    const double scale = std::max(m_width, 1.0);
    for (double& u : units) {
        u *= scale;
    }
    return units;
}

bool Pen::IsUsable() const
{
    if (!std::isfinite(m_width) || m_width < 0.0 || !std::isfinite(m_dashOffset) || !std::isfinite(m_miterLimit)) {
        return false;
    }
    return true;
}

} // namespace mervok::tarn::graphics
