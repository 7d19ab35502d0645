// Which directories the pass lists: the inclusion file's names, the security and access selections,
// the CD-ROM rules.
#pragma once
#include <string>
#include <unordered_set>

#include "common/wwiv.h"
#include "lister/options.h"

// Names match without regard to case: WWIV 5 boards keep their data-file names in lower case, and the
// inclusion lines are upper-cased as they are read.
bool Included(const std::unordered_set<std::string>& included, const std::string& filename);
// Named in the inclusion file, of the security level and access letter asked for, and not a CD-ROM
// directory that /! skips.
bool Selected(const Options& options, const std::unordered_set<std::string>& included, const DirectoryRec& dir);
// On CD-ROM: WWIV's flag, or a drive that /R names.
bool IsCdrom(const Options& options, const DirectoryRec& dir);
