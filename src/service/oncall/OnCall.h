// On-call checking: a URL set by the pipe command "oncall" is fetched every `checkoncall` seconds, and the
// study URLs its reply lists are queued for prefetch.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

extern std::mutex OnCallLock;
extern std::string OnCallURL; // empty: checking is off
extern std::atomic<bool> OnCallWake;

// Replaces the on-call URL (empty switches checking off) and ends the thread's current wait.
void SetOnCallURL(const std::string& url);
// The URL as it is now (under OnCallLock).
std::string GetOnCallURL();

// Handles one on-call reply fetched from `url`: "off" switches checking off (when the URL is still the same),
// a tarnoncall document adds its study URLs to tarn_urllist. Stops early when the thread is interrupted.
void HandleOnCallReply(const std::string& url, const std::string& reply);

// Thread procedure: runs until interrupted.
void OnCallThread();
