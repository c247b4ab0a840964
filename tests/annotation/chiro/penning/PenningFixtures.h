// Traced Penning films for the tests: the "rectangle film" (every vertebra an upright 100 x 40 rectangle,
// C6 shifted 10 pixels to the right), an uneven variant of it, and a lumbar film of horizontal lines.
#pragma once

#include "annotation/geometry/Point.h"

#include <algorithm>
#include <vector>

namespace mervok::tarn::annotation::testing {

// Corners 1-4 of C7, C6, C5, C4, C3, then the C2 edge, the marrow line, the C1/C2 pair and McGregor's line.
inline std::vector<POINT> RectangleFilm()
{
    std::vector<POINT> p;
    const int left[] = {100, 110, 100, 100, 100};
    const int top[] = {500, 440, 380, 320, 260};
    for (int v = 0; v < 5; ++v) {
        p.push_back({left[v], top[v]});
        p.push_back({left[v] + 100, top[v]});
        p.push_back({left[v], top[v] + 40});
        p.push_back({left[v] + 100, top[v] + 40});
    }
    const std::vector<POINT> upper = {{100, 240}, {200, 240}, {100, 200}, {200, 200},
                                      {150, 220}, {153, 220}, {80, 150},  {220, 150}};
    p.insert(p.end(), upper.begin(), upper.end());
    return p;
}

// The rectangle film made uneven: C7's lower edge longer than its tilted upper edge (corners (100, 500),
// (200, 520), (100, 540), (220, 540)), the C2 edge, marrow line and McGregor's line tilted and off centre.
inline std::vector<POINT> AsymmetricFilm()
{
    std::vector<POINT> p = RectangleFilm();
    p[1] = {200, 520};
    p[3] = {220, 540};
    const std::vector<POINT> upper = {{104, 244}, {196, 236}, {90, 190}, {210, 206},
                                      {150, 220}, {153, 224}, {70, 160}, {230, 140}};
    std::copy(upper.begin(), upper.end(), p.begin() + 20);
    return p;
}

// Seven horizontal lines from left to right, 50 pixels apart from S1 at y = 500 upwards, each starting at
// x = 100 and 100 pixels long, except where ends are given.
inline std::vector<POINT> HorizontalLumbarFilm()
{
    std::vector<POINT> p;
    for (int k = 0; k < 7; ++k) {
        p.push_back({100, 500 - 50 * k});
        p.push_back({200, 500 - 50 * k});
    }
    return p;
}

} // namespace mervok::tarn::annotation::testing
