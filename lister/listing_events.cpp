// The listing events' fields taken from the BBS's records.
#include "lister/listing_events.h"

// Copies the BBS's records into event structs that own their texts, and turns an owned file event
// into the view form that sinks implement. Fields a record cannot supply keep their defaults until
// the caller sets them, here the age limit, the two format switches and the program name.
ListingHeader ListingHeaderOf(const ConfigRec& syscfg, int64_t generated) {
  ListingHeader h;
  h.systemname = syscfg.systemname;
  h.systemphone = syscfg.systemphone;
  h.sysopname = syscfg.sysopname;
  h.generated = generated;
  return h;
}

ListedDirectory ListedDirectoryOf(const DirectoryRec& dir, uint32_t files, bool cdrom) {
  ListedDirectory d;
  d.name = dir.name;
  d.filename = dir.filename;
  d.path = dir.path;
  d.cdrom = cdrom;
  d.files = files;
  return d;
}

// The extended lines, GIF note and look-up results stay empty or clear, which reads as "not
// checked".
ListedFile ListedFileOf(const UploadsRec& rec) {
  ListedFile f;
  f.filename = rec.filename;
  f.numbytes = rec.numbytes;
  f.description = rec.description;
  f.upby = rec.upby;
  f.numdloads = rec.numdloads;
  f.daten = rec.daten;
  return f;
}

void ListingSink::File(const ListedFile& f) {
  // Must outlive the FileView call: v.extended is a span over this vector, whose views point into
  // f's own strings, so a sink keeping any text past the call has to copy it.
  std::vector<std::string_view> extended(f.extended.begin(), f.extended.end());
  ListedFileView v;
  v.filename = f.filename;
  v.numbytes = f.numbytes;
  v.description = f.description;
  v.extended = extended;
  v.upby = f.upby;
  v.numdloads = f.numdloads;
  v.daten = f.daten;
  v.existence_checked = f.existence_checked;
  v.missing = f.missing;
  v.size_checked = f.size_checked;
  v.real_size = f.real_size;
  v.gif_checked = f.gif_checked;
  v.gif = f.gif;
  FileView(v);
}
