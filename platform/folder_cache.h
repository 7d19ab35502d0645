// The attribute tests of DOS names, answered from folder listings read once and kept.
#pragma once
#include <string>
#include <string_view>

struct stat;

namespace dosfs {

// The attribute test: 0 when a file or folder of that name exists, else an errno value
// (ENOENT, EACCES, ...).
int Attributes(std::string_view dos_path);
// The same test for one of many files of a folder tested one after the other: the folder's listing
// is read once (and cached with the others), and a name listed as a regular file or folder exists
// without a stat of its own.
int ListedAttributes(std::string_view dos_path);
// Starts reading the listing of a folder (a DOS path) whose files ListedAttributes will soon be
// asked about, while other work goes on.
void PrefetchListing(std::string_view dos_folder);

// Forget cached folder listings and the open probe folder (after the folders changed under us,
// or the current folder changed).
void ForgetListings();

// ---- For the other files of the file layer

// The cache's name of a folder's listing: its host path without a final slash, empty for ".".
std::string ListingKey(std::string key);
// A DOS path split into its folder (separator included) and a plain file name; false when the
// path has no folder part or its last part is not a plain name.
bool SplitPlain(std::string_view dos_path, std::string_view* folder, std::string_view* name);
// stat of a DOS path without regard to case: 0 or an errno value.
int StatDos(std::string_view dos_path, struct stat* st);

}  // namespace dosfs
