// Record decoding by offset.
#include "common/wwiv.h"

#include <cstring>

#include "common/strings.h"

// Decodes packed little-endian records by byte offset, so neither struct layout nor the machine's
// byte order matters. Numbers go through Le16 and Le32, and texts through AssignField, directly to
// reuse a string or by way of TextField for a new one. Only DecodeConfigRec knows its input's
// length; the other record decoders need a whole record at p.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Le32(const uint8_t* p) {
  // Each byte is widened before its shift: as an int, a top byte of 0x80 or more would not fit
  // after 24 bits.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

namespace {
// A text field: its bytes up to the first NUL (found among the low control bytes).
void AssignField(std::string& out, const uint8_t* p, size_t width) {
  const char* begin = reinterpret_cast<const char*>(p);
  const char* end = begin + width;
  // The search also stops at other control bytes, which stay in the text. Without a NUL, q reaches
  // end and the whole width is kept.
  const char* q = FindLowControl(begin, end);
  while (q < end && *q != '\0') q = FindLowControl(q + 1, end);
  out.assign(begin, static_cast<size_t>(q - begin));
}
}  // namespace

std::string TextField(const uint8_t* p, size_t width) {
  std::string s;
  AssignField(s, p, width);
  return s;
}

ConfigRec DecodeConfigRec(std::string_view bytes) {
  uint8_t rec[kConfigRecSize] = {};
  // An empty view may have a null data(), which memcpy must not get. A 300-byte input fills
  // datadir (bytes 204 to 284) and leaves the later texts empty.
  if (!bytes.empty()) std::memcpy(rec, bytes.data(), bytes.size() < kConfigRecSize ? bytes.size() : kConfigRecSize);
  ConfigRec c;
  c.datadir = TextField(rec + 204, 81);
  c.systemname = TextField(rec + 772, 51);
  c.systemphone = TextField(rec + 823, 13);
  c.sysopname = TextField(rec + 836, 51);
  return c;
}

DirectoryRec DecodeDirectoryRec(const uint8_t* p) {
  DirectoryRec d;
  d.name = TextField(p + 0, 41);
  d.filename = TextField(p + 41, 9);
  d.path = TextField(p + 50, 81);
  d.dsl = p[131];
  d.age = p[132];
  d.dar = Le16(p + 133);
  d.maxfiles = Le16(p + 135);
  d.mask = Le16(p + 137);
  d.type = Le16(p + 139);
  return d;
}

void DecodeUploadsRec(const uint8_t* p, UploadsRec* u, bool all) {
  AssignField(u->filename, p + 0, 13);
  AssignField(u->description, p + 13, kDescriptionBytes);
  if (all) {
    AssignField(u->date, p + 72, 9);
    AssignField(u->upby, p + 81, 46);
  }
  u->filetype = p[127];
  u->numdloads = Le16(p + 128);
  u->ownersys = Le16(p + 130);
  u->ownerusr = Le16(p + 132);
  u->mask = Le16(p + 134);
  u->daten = Le32(p + 136);
  u->numbytes = Le32(p + 140);
}

UploadsRec DecodeUploadsRec(const uint8_t* p) {
  UploadsRec u;
  DecodeUploadsRec(p, &u);
  return u;
}
