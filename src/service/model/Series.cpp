/*
 * Derives a series' URL and folder from its study; without a parent, the URL is just the series
 * UID and "/".
 */
#include "service/model/Series.h"

#include "service/model/Study.h"

Series::Series(std::shared_ptr<Study> parent, std::string seriesUid)
    : seriesUid(std::move(seriesUid)),
      parent(std::move(parent))
{}

std::string Series::GetURL() const
{
    return (parent ? parent->GetURL() : std::string()) + seriesUid + "/";
}

std::string Series::GetFolder() const
{
    return parent ? parent->GetFolder() : std::string();
}
