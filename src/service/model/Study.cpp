/*
 * Builds the URL and folder prefixes that series and images extend, searches the series for an
 * image, and takes the tree apart when its owner is done.
 */
#include "service/model/Study.h"

#include "service/model/DImage.h"
#include "service/model/EscapeUrlComponent.h"
#include "service/model/Series.h"

Study::Study(std::string patientId, std::string studyUid, std::string baseUrl)
    : patientId(std::move(patientId)),
      studyUid(std::move(studyUid)),
      baseUrl(std::move(baseUrl))
{}

std::string Study::GetURL() const
{
    return baseUrl + EscapeUrlComponent(patientId) + "/" + studyUid + "/";
}

std::string Study::GetFolder() const
{
    return studyUid + "/";
}

std::shared_ptr<DImage> Study::FindImage(const std::string& uid) const
{
    for (const auto& series : seriesList) {
        if (!series)
            continue;
        for (const auto& image : series->imageList) {
            if (image && image->sopUid == uid)
                return image;
        }
    }
    return {};
}

void Study::ClearTree()
{
    // The lists are emptied before the series are let go: an image holds its series and the series
    // holds the image, so a series dropped with a filled list would never be freed.
    for (const auto& series : seriesList) {
        if (series)
            series->imageList.clear();
    }
    seriesList.clear();
}
