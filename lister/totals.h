// The run's totals: what the directory pass listed, and when it began.
#pragma once
#include <cstdint>

struct Totals {
  uint32_t TotalFileCount = 0;  // files listed
  uint32_t TotalByteSize = 0;   // their sizes in k, less those found missing
  uint32_t StartTime = 0;       // the moment the pass began, 0 before it
};
