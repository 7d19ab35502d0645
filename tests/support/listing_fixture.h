// A small listing told as events: a few directories (one on CD-ROM, one whose files were all left
// out), a missing file, GIF notes, CP437 bytes above 80h, colour codes and HTML's special characters.
#pragma once
#include <string>
#include <vector>

#include "lister/listing_events.h"

namespace fixture {

struct File {
  ListedFile event;
  std::string name;         // as the lists show it: NAME.EXT in UTF-8
  std::string description;  // as the lists show it: colour codes out, UTF-8
};

struct Directory {
  ListedDirectory event;
  std::string name;  // UTF-8
  std::vector<File> files;
};

struct Listing {
  ListingHeader header;
  std::vector<Directory> directories;
  ListingTotals totals;
};

Listing DemoListing();
// Every event of the listing, in order, then Finish; its result.
bool Feed(const Listing& listing, ListingSink& sink);

}  // namespace fixture
