// The listing events' fields taken from the BBS's records.
#include "lister/listing_events.h"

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
