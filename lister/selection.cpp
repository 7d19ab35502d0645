// The directory selections of the pass.
#include "lister/selection.h"

#include "lister/inclusion.h"

// Decides from the inclusion names, the switch settings and the directory's own record whether it
// is listed and whether it counts as CD-ROM.
bool Included(const std::unordered_set<std::string>& included, const std::string& filename) {
  return included.count(UpperName(filename)) != 0;
}

bool Selected(const Options& options, const std::unordered_set<std::string>& included, const DirectoryRec& dir) {
  if (!Included(included, dir.filename)) return false;
  // Zero means no DSL limit; 50 keeps levels 50 and up.
  if (options.DSL && dir.dsl < options.DSL) return false;
  if (options.DAR && !(dir.dar & options.DAR)) return false;
  if (options.IgnoreCD && (dir.mask & kDirMaskCdrom)) return false;
  return true;
}

bool IsCdrom(const Options& options, const DirectoryRec& dir) {
  return (!dir.path.empty() && options.CDROMdrive.find(dir.path[0]) != std::string::npos) ||
         (dir.mask & kDirMaskCdrom);
}
