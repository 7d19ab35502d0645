// The attribute tests answered from the kept listings and the probe folder, and listings read ahead.
#include "platform/folder_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_paths.h"
#include "platform/file_layer.h"

namespace dosfs {

namespace {
// Answers whether a DOS path exists by splitting it into folder and leaf, holding the folder open
// and looking the leaf up relative to that descriptor. An exact-case fstatat comes first, with the
// listing from the current FileLayer's cache consulted on a miss; ListedAttributes asks the
// listing first. Paths that do not split go through HostPath and a plain stat. The probe folder is
// shared state without a lock, and OpenProbe has to run before ProbeListing, which takes the
// folder from it.
ListingCache& Cache() { return FileLayer::Current().listings(); }
ProbeFolder& Probe() { return FileLayer::Current().probe(); }
}  // namespace

ProbeFolder::~ProbeFolder() {
  if (fd >= 0) close(fd);
}

namespace {
// Holds `folder` open as the probe folder; 0 or an errno value.
int OpenProbe(std::string_view folder) {
  ProbeFolder& probe = Probe();
  if (probe.fd >= 0 && probe.dos == folder) return 0;
  if (probe.fd >= 0) close(probe.fd);
  // Reset before HostPath or open can fail, so an early return leaves no closed descriptor for a
  // later call to use or close again.
  probe.fd = -1;
  probe.dos = std::string(folder);
  probe.listing = nullptr;
  auto host = HostPath(folder);
  if (!host) return ENOENT;
  probe.host = host->empty() ? std::string(".") : *host;
  probe.fd = open(probe.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (probe.fd < 0) return errno == ENOTDIR ? ENOENT : errno;
  // Kept for ListedAttributes: without search permission a listed name still cannot be reached, so
  // the listing alone must not answer.
  probe.searchable = faccessat(probe.fd, ".", X_OK, AT_EACCESS) == 0;
  return 0;
}
}  // namespace

std::string ListingKey(std::string key) {
  // The size test spares the root "/". "data/" becomes "data", and "./" becomes "." and then the
  // empty key.
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key == "." ? std::string() : key;
}

namespace {
// The probe folder's listing.
const Listing& ProbeListing() {
  ProbeFolder& probe = Probe();
  // The pointer leads into the cache and may dangle once a listing is dropped, which the
  // generation reveals.
  if (probe.listing && probe.listing_generation == Cache().generation()) return *probe.listing;
  probe.listing = &Cache().Get(ListingKey(probe.host));
  // Read after Get, since Get may itself push out an old folder and raise the generation.
  probe.listing_generation = Cache().generation();
  return *probe.listing;
}

int StatInFolder(std::string_view folder, std::string_view name, struct stat* st) {
  if (int e = OpenProbe(folder)) return e;
  ProbeFolder& probe = Probe();
  std::string leaf(name);
  if (fstatat(probe.fd, leaf.c_str(), st, 0) == 0) return 0;
  int e = errno;
  // Only ENOENT can mean a difference in case; other errors are final.
  if (e != ENOENT) return e == ENOTDIR ? ENOENT : e;
  FolderNames::Name found;
  if (!ProbeListing().names.Find(leaf, &found)) return ENOENT;
  return fstatat(probe.fd, std::string(found.name).c_str(), st, 0) == 0 ? 0 : errno;
}
}  // namespace

bool SplitPlain(std::string_view dos_path, std::string_view* folder, std::string_view* name) {
  if (dos_path.empty()) return false;
  // In "C:\DATA\A.TXT" the walk stops with sep at 8, so the separator is at 7, the name is "A.TXT"
  // and the folder is "C:\DATA\".
  size_t sep = dos_path.size();
  while (sep > 0 && dos_path[sep - 1] != '\\' && dos_path[sep - 1] != '/') --sep;
  sep = sep == 0 ? std::string_view::npos : sep - 1;  // the last separator
  *name = sep == std::string_view::npos ? dos_path : dos_path.substr(sep + 1);
  bool plain_name = *name != "." && *name != ".." && !name->empty() && name->find(':') == std::string_view::npos;
  if (!plain_name || sep == std::string_view::npos || (sep == 0 && dos_path[0] == '/')) return false;
  *folder = dos_path.substr(0, sep + 1);
  return true;
}

int StatDos(std::string_view dos_path, struct stat* st) {
  if (dos_path.empty()) return ENOENT;
  std::string_view folder, name;
  if (SplitPlain(dos_path, &folder, &name)) return StatInFolder(folder, name, st);
  auto host = HostPath(dos_path);
  if (!host || host->empty()) return ENOENT;
  if (stat(host->c_str(), st) == 0) return 0;
  int e = errno;
  return e == ENOTDIR ? ENOENT : e;
}

int Attributes(std::string_view dos_path) {
  struct stat st;
  return StatDos(dos_path, &st);
}

void PrefetchListing(std::string_view dos_folder) {
  auto host = HostPath(dos_folder);
  // Must be the key ProbeListing builds, or the listing read ahead would not be found.
  if (host) Cache().Prefetch(ListingKey(*host));
}

int ListedAttributes(std::string_view dos_path) {
  struct stat st;
  std::string_view folder, name;
  if (!SplitPlain(dos_path, &folder, &name)) return StatDos(dos_path, &st);
  if (int e = OpenProbe(folder)) return e;
  ProbeFolder& probe = Probe();
  const Listing& listing = ProbeListing();
  // A folder that cannot be read or searched answers name by name.
  if (!listing.read || !probe.searchable) return StatInFolder(folder, name, &st);
  FolderNames::Name found;
  // Answered from the listing without a system call, so a file made since it was read is seen only
  // after the listing is forgotten.
  if (!listing.names.Find(name, &found)) return ENOENT;
  if (found.type == DT_REG || found.type == DT_DIR) return 0;
  // A link (followed as stat does) or an entry of unknown type.
  if (fstatat(probe.fd, std::string(found.name).c_str(), &st, 0) == 0) return 0;
  return errno == ENOTDIR ? ENOENT : errno;
}

void ForgetListings() {
  // The probe folder goes as well as the cache, because the same DOS text may lead to another
  // folder after the current one changes.
  Cache().Clear();
  ProbeFolder& probe = Probe();
  if (probe.fd >= 0) close(probe.fd);
  probe.fd = -1;
  probe.dos.clear();
  probe.listing = nullptr;
}

}  // namespace dosfs
