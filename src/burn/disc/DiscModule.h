// Disc recording as the program reaches it: the module tarn-disc.so, loaded at a burn job's first recording,
// hands over its two entry functions through one C symbol (the tests link them in instead).
#pragma once

#include "burn/disc/DiscImage.h"
#include "burn/disc/DiscRecorder.h"

struct DiscModuleFunctions {
    decltype(&CreateDiscMaster) createDiscMaster;
    decltype(&CreateFileSystemImage) createFileSystemImage;
};

inline constexpr const char* kDiscModule = "tarn-disc";
inline constexpr const char* kDiscModuleEntry = "TarnDiscModuleFunctions";

extern "C" __attribute__((visibility("default"))) const DiscModuleFunctions* TarnDiscModuleFunctions();
