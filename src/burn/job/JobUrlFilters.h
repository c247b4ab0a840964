// The selection a job URL makes: "series=" lists series by their series number and "images=" lists images by
// their id, each list separated by "|", anywhere in the URL's query.
#pragma once

#include <string>
#include <vector>

namespace mervok::tarn {

struct JobUrlFilters {
    std::vector<std::string> series;
    std::vector<std::string> images;

    // Series are kept when listed; with a series list only, unlisted series are dropped whole.
    bool SeriesSelected(const std::string& seriesNumber) const;
    bool SkipsUnselectedSeries() const { return !series.empty() && images.empty(); }
    // An image of an unselected series is kept when there is no image list or the list holds its id.
    bool ImageKept(bool seriesSelected, const std::string& imageId) const;
};

// Reads the whole query: split at "&" into parameters, each at its first "=" into name and percent-decoded value,
// the value at "|" into entries. Every "series" and "images" parameter adds its non-empty entries.
JobUrlFilters ParseJobUrlFilters(const std::string& url);

} // namespace mervok::tarn
