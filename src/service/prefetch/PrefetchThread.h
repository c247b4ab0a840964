// The prefetch thread: turns each URL of tarn_urllist into image rows of tarn_images, one transaction per study.
#pragma once

#include <string>

// Loads one prefetch list and parses it; false when the load failed or an exception reached it.
bool LoadPrefetchList(const std::string& url);
// Parses a prefetch document and inserts its images; true in every case (errors are logged here).
bool ParseXML(const std::string& text);
// Thread procedure: a pass every 5 seconds until interrupted.
void PrefetchThread();
