// The file layer in use (the last made of those that live), and a folder's listing read.
#include "platform/file_layer.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>

namespace dosfs {

Listing ReadListing(const std::string& folder) {
  Listing listing;
  if (DIR* d = opendir(folder.empty() ? "." : folder.c_str())) {
    listing.read = true;
    while (struct dirent* e = readdir(d)) {
      std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      if (!listing.names.Add(name, e->d_type)) {
        listing.read = false;
        break;
      }
    }
    closedir(d);
  }
  return listing;
}

namespace {
FileLayer* g_current = nullptr;
}  // namespace

FileLayer::FileLayer(platform::Workers& workers)
    : workers_(workers), previous_(g_current), listings_(workers), made_ahead_(workers, swept_) {
  g_current = this;
}

FileLayer::~FileLayer() { g_current = previous_; }

FileLayer& FileLayer::Current() {
  if (!g_current) {
    std::fputs("dosfs: no file layer was made: the program's main makes one\n", stderr);
    std::abort();
  }
  return *g_current;
}

}  // namespace dosfs
