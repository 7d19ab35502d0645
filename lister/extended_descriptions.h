// Extended descriptions: a listed file's entry of the directory's .EXT file, written under its entry.
#pragma once
#include <string>

#include "lister/ext_index.h"
#include "lister/writer.h"

// The text of the first entry named `fn`: lines end at CR, LF is dropped, a line over 80 characters
// goes on as a further line, and text after the last CR is not written. Colour codes are dropped,
// a NUL ends what a line shows, and with /H control and high characters are blanks.
void AddExtended(ReportWriter& writer, const std::string& fn, ExtIndex* ext);
