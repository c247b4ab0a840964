// Films with scripted results for the Penning report tests, and the result lists they return.
#pragma once

#include "annotation/support/FakeImage.h"
#include "annotation/support/TestAnnotations.h"

#include <memory>
#include <vector>

namespace mervok::tarn::annotation::testing {

class ScriptedFilm : public TestAnnotation {
public:
    ScriptedFilm(std::string type, std::vector<double> results)
        : TestAnnotation(std::move(type)),
          m_results(std::move(results))
    {}
    std::vector<double> GetResults() const override { return m_results; }

private:
    std::vector<double> m_results;
};

// A film's result list: the type code, then levels angles, orientations, inter-angles, translations and
// depths, all zero but for the inter-angles and translations given and depths of 50.
struct ScriptedResults {
    std::size_t levels;
    std::size_t segments;
    double code;
    std::vector<double> result;

    ScriptedResults(std::size_t l, std::size_t s, double c) : levels(l), segments(s), code(c)
    {
        result.assign(5 * levels + segments, 0.0);
        result[0] = code;
        for (std::size_t k = 0; k < levels; ++k) {
            result[4 * levels + segments + k] = 50.0;
        }
    }
    ScriptedResults& Inter(std::size_t i, double v)
    {
        result[1 + 3 * levels + i] = v;
        return *this;
    }
    ScriptedResults& Translation(std::size_t i, double v)
    {
        result[4 * levels + i] = v;
        return *this;
    }
    ScriptedResults& Depth(std::size_t k, double v)
    {
        result[4 * levels + segments + k] = v;
        return *this;
    }
    ScriptedResults& Angle(std::size_t k, double v)
    {
        result[1 + k] = v;
        return *this;
    }
};

inline ScriptedResults CervicalResults(double code)
{
    return {8, 6, code};
}
inline ScriptedResults LumbarResults(double code)
{
    return {7, 6, code};
}

// Each film into the image's own list.
inline void AddFilms(FakeImage& image, const std::string& type, const std::vector<ScriptedResults>& films)
{
    for (const ScriptedResults& r : films) {
        image.annotations.Add(std::make_shared<ScriptedFilm>(type, r.result));
    }
}

} // namespace mervok::tarn::annotation::testing
