// bbs_writer.cpp: byte encoders for WWIV records, VANTRIX.INI and inclusion files.
#include "tools/bbs_writer.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <initializer_list>
#include <stdexcept>

namespace bbswriter {

namespace {

// Throws unless bytes off to off + n - 1 lie within the buffer. The offset is tested first so that
// buf.size() - off cannot wrap, and off + n, which could overflow, is never formed. In a 13-byte
// buffer, offset 12 with width 2 fails because 2 > 1.
void Check(const std::string& buf, std::size_t off, std::size_t n) {
  if (off > buf.size() || n > buf.size() - off) {
    throw std::out_of_range("bbswriter: field at " + std::to_string(off) + " width " +
                            std::to_string(n) + " outside a buffer of " + std::to_string(buf.size()));
  }
}

// Consecutive fields of a layout must tile it without gaps.
constexpr bool Tiles(std::initializer_list<Field> fields, std::size_t total) {
  // Holds the end of the fields seen so far, which is where the next one must begin. A gap, an
  // overlap or a field listed out of order breaks the equality, so the lists below must follow
  // offset order.
  std::size_t at = 0;
  for (const Field& f : fields) {
    if (f.offset != at) return false;
    at += f.width;
  }
  // Catches a layout that is contiguous but stops short of the record size or runs past it.
  return at == total;
}

namespace c = config;
// A wrong offset or width stops the build here. Arrays count as one field, and the list follows
// the record's layout, not the order in which EncodeConfig writes.
static_assert(Tiles({c::kNewuserpw, c::kSystempw, c::kMsgsdir, c::kGfilesdir, c::kDatadir, c::kDloadsdir,
                     c::kRamdrive, c::kTempdir, c::kXmark, c::kRegcode, c::kBbsInitModem, c::kAnswer,
                     c::kConnect300, c::kConnect1200, c::kConnect2400, c::kConnect9600, c::kConnect19200,
                     c::kNoCarrier, c::kRing, c::kTerminal, c::kSystemname, c::kSystemphone, c::kSysopname,
                     c::kExecutestr, c::kNewusersl, c::kNewuserdsl, c::kMaxwaiting, c::kComport, c::kComISR,
                     c::kPrimaryport, c::kNewuploads, c::kClosedsystem, c::kSystemnumber, c::kBaudrate,
                     c::kComBase, c::kMaxusers, c::kNewuserRestrict, c::kSysconfig, c::kSysoplowtime,
                     c::kSysophightime, c::kExecutetime, c::kReqRatio, c::kNewusergold, c::kSl, c::kAutoval,
                     c::kHangupphone, c::kPickupphone, c::kNetlowtime, c::kNethightime, c::kConnect300A,
                     c::kConnect1200A, c::kConnect2400A, c::kConnect9600A, c::kConnect19200A, c::kArcs,
                     c::kBegindayC, c::kLogonC, c::kUserreclen, c::kWaitingoffset, c::kInactoffset,
                     c::kNewuserC, c::kWwivRegNumber, c::kDialPrefix, c::kPostCallRatio, c::kUploadC,
                     c::kDszbatchdl, c::kModemType, c::kBatchdir, c::kSysstatusoffset, c::kNetworkType,
                     c::kFuoffset, c::kFsoffset, c::kFnoffset, c::kMaxSubs, c::kMaxDirs, c::kQscnLen,
                     c::kEmailStorageType, c::kSysconfig1, c::kRes},
                    kConfigRecSize));
// Tiles sees only the total width of an array field. These checks tie that width to the element
// count and stride that EncodeConfig uses to step through it.
static_assert(c::kSl.width == 256 * c::kSLRecSize && c::kAutoval.width == 10 * c::kValRecSize &&
              c::kArcs.width == 4 * c::kArcRecSize);
namespace d = directory;
static_assert(Tiles({d::kName, d::kFilename, d::kPath, d::kDsl, d::kAge, d::kDar, d::kMaxfiles, d::kMask,
                     d::kType},
                    kDirectoryRecSize));
namespace u = uploads;
static_assert(Tiles({u::kFilename, u::kDescription, u::kDate, u::kUpby, u::kFiletype, u::kNumdloads,
                     u::kOwnersys, u::kOwnerusr, u::kMask, u::kDaten, u::kNumbytes},
                    kUploadsRecSize));
// Covers only the fixed part of an entry; the text that EncodeExt appends has a variable length
// and lies outside this size.
static_assert(Tiles({ext::kName, ext::kLen}, kExtIndexSize));

}  // namespace

void PutU8(std::string& buf, std::size_t off, std::uint8_t v) {
  Check(buf, off, 1);
  buf[off] = static_cast<char>(v);
}

void PutU16(std::string& buf, std::size_t off, std::uint16_t v) {
  // Both bytes are checked before either is written, so a failed call leaves the buffer unchanged.
  Check(buf, off, 2);
  // Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
  buf[off] = static_cast<char>(v & 0xFF);
  buf[off + 1] = static_cast<char>(v >> 8);
}

void PutI16(std::string& buf, std::size_t off, std::int16_t v) {
  // The conversion to unsigned keeps the two's complement bits, so -1 is stored as FF FF.
  PutU16(buf, off, static_cast<std::uint16_t>(v));
}

void PutU32(std::string& buf, std::size_t off, std::uint32_t v) {
  Check(buf, off, 4);
  // Byte i takes bits 8i to 8i + 7, which puts the lowest byte first.
  for (int i = 0; i < 4; ++i) buf[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutF32(std::string& buf, std::size_t off, float v) {
  static_assert(sizeof(float) == 4);
  // The bits of the float are stored, not its value rounded to an integer: with IEEE single
  // precision, 1.0 is 0x3F800000 and is written as 00 00 80 3F.
  PutU32(buf, off, std::bit_cast<std::uint32_t>(v));
}

// Writes a NUL-terminated string that fills its whole field. At most width - 1 characters are kept
// and every byte after them is set to NUL, so nothing of an earlier value remains. In a field of
// width 4, "ABCD" becomes "ABC" and a NUL.
void PutText(std::string& buf, Field f, std::string_view s) {
  Check(buf, f.offset, f.width);
  // A field of no width has no room even for the NUL, and width - 1 below would wrap round.
  if (f.width == 0) return;
  const std::size_t n = std::min(s.size(), f.width - 1);
  for (std::size_t i = 0; i < f.width; ++i) buf[f.offset + i] = i < n ? s[i] : '\0';
}

// Unlike PutText, this pads with spaces and adds no terminator, so text as long as the field uses
// every byte of it. Longer text is cut at the width.
void PutFullText(std::string& buf, Field f, std::string_view s) {
  Check(buf, f.offset, f.width);
  for (std::size_t i = 0; i < f.width; ++i) buf[f.offset + i] = i < s.size() ? s[i] : ' ';
}

// Builds the record in a zeroed buffer of the full size, each value going to its own offset, so
// the order of the calls does not matter. The tiling check covers the layout only: a new field
// needs an entry there and a write here, or it stays zero. That is the case for kRes.
std::string EncodeConfig(const ConfigRec& r) {
  namespace c = config;
  std::string b(kConfigRecSize, '\0');
  PutText(b, c::kNewuserpw, r.newuserpw);
  PutText(b, c::kSystempw, r.systempw);
  PutText(b, c::kMsgsdir, r.msgsdir);
  PutText(b, c::kGfilesdir, r.gfilesdir);
  PutText(b, c::kDatadir, r.datadir);
  PutText(b, c::kDloadsdir, r.dloadsdir);
  // Stored as a bare character. PutText keeps the last byte of a field for the NUL, so it would
  // leave a one-byte field empty.
  b[c::kRamdrive.offset] = r.ramdrive;
  PutText(b, c::kTempdir, r.tempdir);
  b[c::kXmark.offset] = r.xmark;
  PutText(b, c::kRegcode, r.regcode);
  PutText(b, c::kBbsInitModem, r.bbs_init_modem);
  PutText(b, c::kAnswer, r.answer);
  PutText(b, c::kConnect300, r.connect_300);
  PutText(b, c::kConnect1200, r.connect_1200);
  PutText(b, c::kConnect2400, r.connect_2400);
  PutText(b, c::kConnect9600, r.connect_9600);
  PutText(b, c::kConnect19200, r.connect_19200);
  PutText(b, c::kNoCarrier, r.no_carrier);
  PutText(b, c::kRing, r.ring);
  PutText(b, c::kTerminal, r.terminal);
  PutText(b, c::kSystemname, r.systemname);
  PutText(b, c::kSystemphone, r.systemphone);
  PutText(b, c::kSysopname, r.sysopname);
  PutText(b, c::kExecutestr, r.executestr);
  PutU8(b, c::kNewusersl.offset, r.newusersl);
  PutU8(b, c::kNewuserdsl.offset, r.newuserdsl);
  PutU8(b, c::kMaxwaiting.offset, r.maxwaiting);
  // Four parallel arrays of five entries. The byte arrays advance by 1 and the 16-bit ones by 2,
  // so the last baudrate starts 8 bytes after the first.
  for (std::size_t i = 0; i < 5; ++i) {
    PutU8(b, c::kComport.offset + i, r.comport[i]);
    PutU8(b, c::kComISR.offset + i, r.com_ISR[i]);
    PutU16(b, c::kBaudrate.offset + 2 * i, r.baudrate[i]);
    PutU16(b, c::kComBase.offset + 2 * i, r.com_base[i]);
  }
  PutU8(b, c::kPrimaryport.offset, r.primaryport);
  PutU8(b, c::kNewuploads.offset, r.newuploads);
  PutU8(b, c::kClosedsystem.offset, r.closedsystem);
  PutU16(b, c::kSystemnumber.offset, r.systemnumber);
  PutU16(b, c::kMaxusers.offset, r.maxusers);
  PutU16(b, c::kNewuserRestrict.offset, r.newuser_restrict);
  PutU16(b, c::kSysconfig.offset, r.sysconfig);
  PutU16(b, c::kSysoplowtime.offset, r.sysoplowtime);
  PutU16(b, c::kSysophightime.offset, r.sysophightime);
  PutU16(b, c::kExecutetime.offset, r.executetime);
  PutF32(b, c::kReqRatio.offset, r.req_ratio);
  PutF32(b, c::kNewusergold.offset, r.newusergold);
  // The offsets within an element are written out by hand: five 16-bit values fill bytes 0 to 9
  // and the 32-bit ability follows at 10, ending at 14.
  for (std::size_t i = 0; i < r.sl.size(); ++i) {
    const std::size_t at = c::kSl.offset + i * c::kSLRecSize;
    const SLRec& s = r.sl[i];
    PutU16(b, at + 0, s.time_per_day);
    PutU16(b, at + 2, s.time_per_logon);
    PutU16(b, at + 4, s.messages_read);
    PutU16(b, at + 6, s.emails);
    PutU16(b, at + 8, s.posts);
    PutU32(b, at + 10, s.ability);
  }
  // Two single bytes and three 16-bit values, 8 bytes per element.
  for (std::size_t i = 0; i < r.autoval.size(); ++i) {
    const std::size_t at = c::kAutoval.offset + i * c::kValRecSize;
    const ValRec& v = r.autoval[i];
    PutU8(b, at + 0, v.sl);
    PutU8(b, at + 1, v.dsl);
    PutU16(b, at + 2, v.ar);
    PutU16(b, at + 4, v.dar);
    PutU16(b, at + 6, v.restrict);
  }
  PutText(b, c::kHangupphone, r.hangupphone);
  PutText(b, c::kPickupphone, r.pickupphone);
  PutU16(b, c::kNetlowtime.offset, r.netlowtime);
  PutU16(b, c::kNethightime.offset, r.nethightime);
  PutText(b, c::kConnect300A, r.connect_300_a);
  PutText(b, c::kConnect1200A, r.connect_1200_a);
  PutText(b, c::kConnect2400A, r.connect_2400_a);
  PutText(b, c::kConnect9600A, r.connect_9600_a);
  PutText(b, c::kConnect19200A, r.connect_19200_a);
  // Each element is one 4-byte and three 32-byte strings, 100 bytes in all. The fields are built
  // here because their offsets depend on the element; PutText keeps at most 3 characters of the
  // extension and 31 of each of the others.
  for (std::size_t i = 0; i < r.arcs.size(); ++i) {
    const std::size_t at = c::kArcs.offset + i * c::kArcRecSize;
    const ArcRec& a = r.arcs[i];
    PutText(b, Field{at + 0, 4}, a.extension);
    PutText(b, Field{at + 4, 32}, a.arca);
    PutText(b, Field{at + 36, 32}, a.arce);
    PutText(b, Field{at + 68, 32}, a.arcl);
  }
  PutText(b, c::kBegindayC, r.beginday_c);
  PutText(b, c::kLogonC, r.logon_c);
  PutI16(b, c::kUserreclen.offset, r.userreclen);
  PutI16(b, c::kWaitingoffset.offset, r.waitingoffset);
  PutI16(b, c::kInactoffset.offset, r.inactoffset);
  PutText(b, c::kNewuserC, r.newuser_c);
  PutU32(b, c::kWwivRegNumber.offset, r.wwiv_reg_number);
  PutText(b, c::kDialPrefix, r.dial_prefix);
  PutF32(b, c::kPostCallRatio.offset, r.post_call_ratio);
  PutText(b, c::kUploadC, r.upload_c);
  PutText(b, c::kDszbatchdl, r.dszbatchdl);
  PutText(b, c::kModemType, r.modem_type);
  PutText(b, c::kBatchdir, r.batchdir);
  PutI16(b, c::kSysstatusoffset.offset, r.sysstatusoffset);
  b[c::kNetworkType.offset] = r.network_type;
  PutI16(b, c::kFuoffset.offset, r.fuoffset);
  PutI16(b, c::kFsoffset.offset, r.fsoffset);
  PutI16(b, c::kFnoffset.offset, r.fnoffset);
  PutU16(b, c::kMaxSubs.offset, r.max_subs);
  PutU16(b, c::kMaxDirs.offset, r.max_dirs);
  PutU16(b, c::kQscnLen.offset, r.qscn_len);
  PutU8(b, c::kEmailStorageType.offset, r.email_storage_type);
  PutU32(b, c::kSysconfig1.offset, r.sysconfig1);
  return b;
}

std::string EncodeDirectory(const DirectoryRec& r) {
  namespace d = directory;
  // Starting from NUL bytes gives the record its exact size before any write, which the bounds
  // check in the Put functions relies on.
  std::string b(kDirectoryRecSize, '\0');
  PutText(b, d::kName, r.name);
  PutText(b, d::kFilename, r.filename);
  PutText(b, d::kPath, r.path);
  PutU8(b, d::kDsl.offset, r.dsl);
  PutU8(b, d::kAge.offset, r.age);
  PutU16(b, d::kDar.offset, r.dar);
  PutU16(b, d::kMaxfiles.offset, r.maxfiles);
  PutU16(b, d::kMask.offset, r.mask);
  PutU16(b, d::kType.offset, r.type);
  return b;
}

std::string EncodeUploads(const UploadsRec& r) {
  namespace u = uploads;
  std::string b(kUploadsRecSize, '\0');
  PutText(b, u::kFilename, r.filename);
  PutText(b, u::kDescription, r.description);
  PutText(b, u::kDate, r.date);
  PutText(b, u::kUpby, r.upby);
  PutU8(b, u::kFiletype.offset, r.filetype);
  PutU16(b, u::kNumdloads.offset, r.numdloads);
  PutU16(b, u::kOwnersys.offset, r.ownersys);
  PutU16(b, u::kOwnerusr.offset, r.ownerusr);
  PutU16(b, u::kMask.offset, r.mask);
  PutU32(b, u::kDaten.offset, r.daten);
  PutU32(b, u::kNumbytes.offset, r.numbytes);
  return b;
}

// The header is a full-sized record, zero except for the count, which goes in the slot that holds
// the file size in ordinary records.
std::string DirHeader(std::uint32_t count) {
  std::string b(kUploadsRecSize, '\0');
  PutU32(b, uploads::kNumbytes.offset, count);
  return b;
}

// Since the header takes the place of one record, records[i] starts at (i + 1) * kUploadsRecSize.
// An empty list still gives a header, with a count of 0.
std::string DirFile(const std::vector<UploadsRec>& records) {
  std::string out;
  out.reserve((records.size() + 1) * kUploadsRecSize);
  out += DirHeader(static_cast<std::uint32_t>(records.size()));
  for (const UploadsRec& r : records) out += EncodeUploads(r);
  return out;
}

// An explicit len is stored as given, even when it disagrees with the text, and the text is
// appended whole either way. This lets a caller build entries whose stated length is wrong.
std::string EncodeExt(const ExtEntry& e) {
  // The limit matters only when the length is taken from the text: 32768 would not fit the signed
  // 16-bit field and would turn into -32768.
  if (!e.len && e.text.size() > 32767) throw std::length_error("bbswriter: .EXT text longer than 32767 bytes");
  std::string b(kExtIndexSize, '\0');
  PutText(b, ext::kName, e.name);
  PutI16(b, ext::kLen.offset, e.len ? *e.len : static_cast<std::int16_t>(e.text.size()));
  b += e.text;
  return b;
}

// Each line ends in CR LF and one NUL closes the whole text. EncodeExt counts that NUL when it
// computes the length: the single line "AB" gives 5 bytes. No lines at all give just the NUL.
std::string ExtText(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) {
    t += l;
    t += "\r\n";
  }
  t += '\0';
  return t;
}

std::string JsonString(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : utf8) {
    // Where char is signed, a UTF-8 byte such as C3h is negative and would pass the test for
    // control characters below. As unsigned it stays above 20h and is copied unchanged.
    const unsigned char b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Most of the document is fixed text; only the values taken from c vary. Strings go through
// JsonString, which supplies the quotes as well as the escapes, so the surrounding literals must
// not add their own.
std::string ConfigJson(const Wwiv5Config& c) {
  std::string s = "{\n    \"version\": 1,\n    \"config\": {\n";
  s += "        \"header\": {\n            \"signature\": \"WWIV\",\n            \"written_by_wwiv_num_version\": 550,\n"
       "            \"config_revision_number\": 4\n        },\n";
  s += "        \"newuserpw\": \"\",\n        \"systempw\": \"SYSOP\",\n";
  s += "        \"msgsdir\": \"msgs/\",\n        \"gfilesdir\": \"gfiles/\",\n";
  s += "        \"datadir\": " + JsonString(c.datadir) + ",\n";
  s += "        \"dloadsdir\": \"dloads/\",\n        \"menudir\": \"gfiles/menus/\",\n";
  s += "        \"systemname\": " + JsonString(c.systemname) + ",\n";
  s += "        \"systemphone\": " + JsonString(c.systemphone) + ",\n";
  s += "        \"sysopname\": " + JsonString(c.sysopname) + ",\n";
  s += "        \"newusersl\": 10,\n        \"newuserdsl\": 10,\n        \"maxusers\": 500,\n";
  s += "        \"max_subs\": 64,\n        \"max_dirs\": " + std::to_string(c.max_dirs) + ",\n";
  s += "        \"autoval\": [\n";
  // Gives sl and dsl the values 20, 30 and 40. The comma is left out after the third object, as
  // JSON allows none before the closing bracket.
  for (int i = 0; i < 3; ++i) {
    s += "            {\n                \"sl\": " + std::to_string(20 + 10 * i) + ",\n                \"dsl\": " +
         std::to_string(20 + 10 * i) + ",\n                \"ar\": 0,\n                \"dar\": 0,\n"
         "                \"restrict\": 0\n            }" + (i < 2 ? "," : "") + "\n";
  }
  s += "        ]\n    }\n}\n";
  return s;
}

std::string DirsJson(const std::vector<Wwiv5Dir>& dirs) {
  std::string s = "{\n    \"dirs\": [";
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const Wwiv5Dir& d = dirs[i];
    // The separator is written before every object but the first, so no trailing comma can arise.
    s += i ? ",\n        {\n" : "\n        {\n";
    s += "            \"name\": " + JsonString(d.name) + ",\n";
    s += "            \"filename\": " + JsonString(d.filename) + ",\n";
    s += "            \"path\": " + JsonString(d.path) + ",\n";
    // An entry carries either an acs string or the three numeric limits, never both. The choice
    // depends on whether acs is set, not on its content, so an empty string still writes an acs
    // key.
    if (d.acs) {
      s += "            \"acs\": " + JsonString(*d.acs) + ",\n";
    } else {
      s += "            \"dsl\": " + std::to_string(d.dsl) + ",\n            \"age\": " + std::to_string(d.age) +
           ",\n            \"dar\": " + std::to_string(d.dar) + ",\n";
    }
    s += "            \"maxfiles\": " + std::to_string(d.maxfiles) + ",\n";
    s += "            \"mask\": " + std::to_string(d.mask) + ",\n";
    if (d.area_tag.empty()) {
      s += "            \"area_tags\": []\n        }";
    } else {
      s += "            \"area_tags\": [\n                {\n                    \"net_num\": 0,\n"
           "                    \"area_tag\": " + JsonString(d.area_tag) + "\n                }\n            ]\n        }";
    }
  }
  // With no directories the bracket closes on the line that opened it, giving "dirs": [].
  s += dirs.empty() ? "]\n}\n" : "\n    ]\n}\n";
  return s;
}

// Turns the numeric limits into one expression whose conditions must all hold. A zero limit adds
// nothing, so three zeros give an empty string. With dsl 20, age 0 and dar 5 the result is:
// user.dsl >= 20 && user.dar == 'A' && user.dar == 'C'.
std::string ConvertedAcs(std::uint8_t dsl, std::uint8_t age, std::uint16_t dar) {
  std::string s;
  // The joining text depends on whether s is still empty, so any of the conditions can come first.
  auto add = [&s](const std::string& condition) { s += (s.empty() ? "" : " && ") + condition; };
  if (dsl) add("user.dsl >= " + std::to_string(dsl));
  if (age) add("user.age >= " + std::to_string(age));
  for (int bit = 0; bit < 16; ++bit) {
    // Bit 0 stands for 'A' and bit 15 for 'P'.
    if (dar & (1u << bit)) add(std::string("user.dar == '") + static_cast<char>('A' + bit) + "'");
  }
  return s;
}

// Gives a fixed 12-character form: eight for the base, the dot and three for the extension.
// "a.txt" becomes "A", seven spaces and ".TXT".
std::string AlignedName(std::string_view name) {
  const std::size_t dot = name.find('.');
  // Without a dot, dot is npos and substr takes the whole name; the result then still has its dot,
  // followed by three spaces.
  std::string base(name.substr(0, dot));
  std::string extn = dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
  // resize cuts as well as pads, so a base over 8 characters or an extension over 3 loses its end.
  // The split is at the first dot: "A.B.C" has the extension "B.C".
  base.resize(8, ' ');
  extn.resize(3, ' ');
  std::string out = base + "." + extn;
  for (char& ch : out) {
    // Only a to z are changed, so bytes above 7Fh keep their values whatever the locale.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

// The lines carry no keys: a value is known only by its position, so adding, dropping or moving a
// line shifts the meaning of those after it.
std::string IniText(const IniValues& v) {
  std::string t;
  auto line = [&t](const std::string& s) { t += s + "\r\n"; };
  line(std::to_string(v.RevisionDate));
  line(std::to_string(v.ReservedNumber));
  line(v.IFile);
  line(v.OutFile);
  line(std::to_string(v.OkLogEntry));
  for (long long port : v.COM) line(std::to_string(port));
  for (long long flag : {v.Quiet, v.Share, v.FileBBS, v.Verbatum, v.HighASCII, v.WWIV, v.Extended, v.LongForm,
                         v.Xistance, v.GetRealSize, v.GIFresolution}) {
    line(std::to_string(flag));
  }
  return t;
}

// The last name gets its CR LF too, and an empty list gives an empty text.
std::string IncText(const std::vector<std::string>& names) {
  std::string t;
  for (const std::string& n : names) t += n + "\r\n";
  return t;
}

std::string GifHeader(std::string_view signature, std::uint16_t width, std::uint16_t height,
                      std::uint8_t packed) {
  // Six signature bytes, two 16-bit sizes and the packed byte fill offsets 0 to 10; the last two
  // bytes stay zero. A signature shorter than six leaves NULs, and a longer one is cut.
  std::string b(13, '\0');
  for (std::size_t i = 0; i < 6 && i < signature.size(); ++i) b[i] = signature[i];
  PutU16(b, 6, width);
  PutU16(b, 8, height);
  PutU8(b, 10, packed);
  return b;
}

void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  // A bare file name has no parent path, and there is then no folder to create.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps the bytes as given, without line-end translation, and trunc drops what an
  // existing file held.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the last test matters: buffered bytes may only reach the file here, and a
  // failure then sets the stream's error state. Left to the destructor, it would go unnoticed.
  if (out) out.close();
  if (!out) throw std::runtime_error("bbswriter: cannot write " + p.string());
}

void WriteSizedFile(const std::filesystem::path& p, std::uintmax_t size, std::string_view head) {
  WriteFile(p, head);
  // Runs after WriteFile has closed the file. A larger size extends it with zero bytes without
  // building them in memory; a smaller one cuts the head.
  if (size != head.size()) std::filesystem::resize_file(p, size);
}

}  // namespace bbswriter
