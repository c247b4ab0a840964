// The prefetch thread: turns each URL of tarn_urllist into image rows of tarn_images, one transaction per study.
#pragma once

#include <string>

class CPrefetchRetries;

// Loads one prefetch list and parses it. True when the URL is done with: its studies are stored, or the
// document is "off", no valid prefetch list, or refused for its size (the server would send the same again).
// False when it is worth another attempt: no answer, a time-out, a server error (status 500 and above), or a
// database that could not take its rows.
bool LoadPrefetchList(const std::string& url);
// Parses a prefetch document and inserts its images, one transaction per study (errors are logged here).
// False only when a study's rows could not be stored; a document that is no valid list gives true.
bool ParseXML(const std::string& text);
// One pass over tarn_urllist: every URL that is due is loaded; a URL is deleted when done with, or when a
// failed attempt was its last.
void PrefetchPass(CPrefetchRetries& retries);
// Thread procedure: a pass every 5 seconds until interrupted.
void PrefetchThread();
