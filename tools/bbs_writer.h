// bbs_writer.h: byte encoders for WWIV CONFIG.DAT, DIRS.DAT, .DIR and .EXT files, a WWIV 5 board's
// config.json and dirs.json, VANTRIX.INI and inclusion files.
//
// Every record is built from explicit byte offsets with little-endian helpers; nothing here
// shares layout code with the readers. Typical use in a test:
//
//   bbswriter::DirectoryRec d;
//   d.name = "Uploads"; d.filename = "UPLOADS"; d.path = "FILES\\UPLOADS\\";
//   std::string rec = bbswriter::EncodeDirectory(d);                       // 141 bytes
//   bbswriter::PutFullText(rec, bbswriter::directory::kName, "...");       // damage: no NUL
//   bbswriter::WriteFile(dir / "DATA" / "DIRS.DAT", rec);
//
// Text fields are NUL-padded and cut to width - 1 characters (PutText); PutFullText fills the
// whole width with no terminator. Functions throw std::out_of_range / std::length_error /
// std::runtime_error on misuse or I/O failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bbswriter {

// A field's place in a record.
struct Field {
  std::size_t offset;
  std::size_t width;
};

inline constexpr std::size_t kConfigRecSize = 5660;
inline constexpr std::size_t kDirectoryRecSize = 141;
inline constexpr std::size_t kUploadsRecSize = 144;
inline constexpr std::size_t kExtIndexSize = 15;

// ---- Byte helpers on a record buffer (little-endian). Throw std::out_of_range past the end.
void PutU8(std::string& buf, std::size_t off, std::uint8_t v);
void PutU16(std::string& buf, std::size_t off, std::uint16_t v);
void PutI16(std::string& buf, std::size_t off, std::int16_t v);
void PutU32(std::string& buf, std::size_t off, std::uint32_t v);
void PutF32(std::string& buf, std::size_t off, float v);
// NUL-terminated text: at most width - 1 characters, the rest of the field NUL.
void PutText(std::string& buf, Field f, std::string_view s);
// Text filling the whole field with no NUL: s cut to width, or padded with blanks.
void PutFullText(std::string& buf, Field f, std::string_view s);

// ---- CONFIG.DAT: ConfigRec, 5660 bytes.
namespace config {
inline constexpr Field kNewuserpw{0, 21}, kSystempw{21, 21}, kMsgsdir{42, 81}, kGfilesdir{123, 81},
    kDatadir{204, 81}, kDloadsdir{285, 81}, kRamdrive{366, 1}, kTempdir{367, 81}, kXmark{448, 1},
    kRegcode{449, 83}, kBbsInitModem{532, 51}, kAnswer{583, 21}, kConnect300{604, 21},
    kConnect1200{625, 21}, kConnect2400{646, 21}, kConnect9600{667, 21}, kConnect19200{688, 21},
    kNoCarrier{709, 21}, kRing{730, 21}, kTerminal{751, 21}, kSystemname{772, 51},
    kSystemphone{823, 13}, kSysopname{836, 51}, kExecutestr{887, 51}, kNewusersl{938, 1},
    kNewuserdsl{939, 1}, kMaxwaiting{940, 1}, kComport{941, 5}, kComISR{946, 5}, kPrimaryport{951, 1},
    kNewuploads{952, 1}, kClosedsystem{953, 1}, kSystemnumber{954, 2}, kBaudrate{956, 10},
    kComBase{966, 10}, kMaxusers{976, 2}, kNewuserRestrict{978, 2}, kSysconfig{980, 2},
    kSysoplowtime{982, 2}, kSysophightime{984, 2}, kExecutetime{986, 2}, kReqRatio{988, 4},
    kNewusergold{992, 4}, kSl{996, 3584}, kAutoval{4580, 80}, kHangupphone{4660, 21},
    kPickupphone{4681, 21}, kNetlowtime{4702, 2}, kNethightime{4704, 2}, kConnect300A{4706, 21},
    kConnect1200A{4727, 21}, kConnect2400A{4748, 21}, kConnect9600A{4769, 21},
    kConnect19200A{4790, 21}, kArcs{4811, 400}, kBegindayC{5211, 51}, kLogonC{5262, 51},
    kUserreclen{5313, 2}, kWaitingoffset{5315, 2}, kInactoffset{5317, 2}, kNewuserC{5319, 51},
    kWwivRegNumber{5370, 4}, kDialPrefix{5374, 21}, kPostCallRatio{5395, 4}, kUploadC{5399, 51},
    kDszbatchdl{5450, 81}, kModemType{5531, 9}, kBatchdir{5540, 81}, kSysstatusoffset{5621, 2},
    kNetworkType{5623, 1}, kFuoffset{5624, 2}, kFsoffset{5626, 2}, kFnoffset{5628, 2},
    kMaxSubs{5630, 2}, kMaxDirs{5632, 2}, kQscnLen{5634, 2}, kEmailStorageType{5636, 1},
    kSysconfig1{5637, 4}, kRes{5641, 19};
inline constexpr std::size_t kSLRecSize = 14, kValRecSize = 8, kArcRecSize = 100;
}  // namespace config

struct SLRec {
  std::uint16_t time_per_day = 0, time_per_logon = 0, messages_read = 0, emails = 0, posts = 0;
  std::uint32_t ability = 0;
};
struct ValRec {
  std::uint8_t sl = 0, dsl = 0;
  std::uint16_t ar = 0, dar = 0, restrict = 0;
};
struct ArcRec {
  std::string extension, arca, arce, arcl;
};

// Every field of ConfigRec; all start as zero / empty text.
struct ConfigRec {
  std::string newuserpw, systempw, msgsdir, gfilesdir, datadir, dloadsdir;
  char ramdrive = 0;
  std::string tempdir;
  char xmark = 0;
  std::string regcode, bbs_init_modem, answer, connect_300, connect_1200, connect_2400, connect_9600,
      connect_19200, no_carrier, ring, terminal, systemname, systemphone, sysopname, executestr;
  std::uint8_t newusersl = 0, newuserdsl = 0, maxwaiting = 0;
  std::array<std::uint8_t, 5> comport{}, com_ISR{};
  std::uint8_t primaryport = 0, newuploads = 0, closedsystem = 0;
  std::uint16_t systemnumber = 0;
  std::array<std::uint16_t, 5> baudrate{}, com_base{};
  std::uint16_t maxusers = 0, newuser_restrict = 0, sysconfig = 0, sysoplowtime = 0, sysophightime = 0,
                executetime = 0;
  float req_ratio = 0, newusergold = 0;
  std::array<SLRec, 256> sl{};
  std::array<ValRec, 10> autoval{};
  std::string hangupphone, pickupphone;
  std::uint16_t netlowtime = 0, nethightime = 0;
  std::string connect_300_a, connect_1200_a, connect_2400_a, connect_9600_a, connect_19200_a;
  std::array<ArcRec, 4> arcs{};
  std::string beginday_c, logon_c;
  std::int16_t userreclen = 0, waitingoffset = 0, inactoffset = 0;
  std::string newuser_c;
  std::uint32_t wwiv_reg_number = 0;
  std::string dial_prefix;
  float post_call_ratio = 0;
  std::string upload_c, dszbatchdl, modem_type, batchdir;
  std::int16_t sysstatusoffset = 0;
  char network_type = 0;
  std::int16_t fuoffset = 0, fsoffset = 0, fnoffset = 0;
  std::uint16_t max_subs = 0, max_dirs = 0, qscn_len = 0;
  std::uint8_t email_storage_type = 0;
  std::uint32_t sysconfig1 = 0;
};
std::string EncodeConfig(const ConfigRec& c);  // exactly kConfigRecSize bytes

// ---- DIRS.DAT: DirectoryRec, 141 bytes.
namespace directory {
inline constexpr Field kName{0, 41}, kFilename{41, 9}, kPath{50, 81}, kDsl{131, 1}, kAge{132, 1},
    kDar{133, 2}, kMaxfiles{135, 2}, kMask{137, 2}, kType{139, 2};
inline constexpr std::uint16_t kMaskCdrom = 0x0040;
}  // namespace directory

struct DirectoryRec {
  std::string name;      // up to 40 characters
  std::string filename;  // data-file base name, up to 8 characters, as stored
  std::string path;      // DOS path ending with a backslash
  std::uint8_t dsl = 0, age = 0;
  std::uint16_t dar = 0, maxfiles = 0, mask = 0, type = 0;
};
std::string EncodeDirectory(const DirectoryRec& d);  // exactly kDirectoryRecSize bytes

// ---- .DIR: UploadsRec, 144 bytes; record 0 is a header holding the file count in numbytes.
namespace uploads {
inline constexpr Field kFilename{0, 13}, kDescription{13, 59}, kDate{72, 9}, kUpby{81, 46},
    kFiletype{127, 1}, kNumdloads{128, 2}, kOwnersys{130, 2}, kOwnerusr{132, 2}, kMask{134, 2},
    kDaten{136, 4}, kNumbytes{140, 4};
}  // namespace uploads

struct UploadsRec {
  std::string filename;     // aligned 12-character form, see AlignedName
  std::string description;  // up to 58 characters
  std::string date;         // "MM/DD/YY"
  std::string upby;
  std::uint8_t filetype = 0;
  std::uint16_t numdloads = 0, ownersys = 0, ownerusr = 0, mask = 0;
  std::uint32_t daten = 0, numbytes = 0;
};
std::string EncodeUploads(const UploadsRec& u);  // exactly kUploadsRecSize bytes
// Header record: all zero except numbytes = count.
std::string DirHeader(std::uint32_t count);
// A whole .DIR file: header with count = records.size(), then the records.
std::string DirFile(const std::vector<UploadsRec>& records);

// ---- .EXT: 15-byte index (name 13 bytes, len signed 16-bit at 13) followed by len text bytes.
namespace ext {
inline constexpr Field kName{0, 13}, kLen{13, 2};
}  // namespace ext

struct ExtEntry {
  std::string name;                // the file's stored aligned name
  std::string text;                // raw text bytes, usually from ExtText
  std::optional<std::int16_t> len; // written instead of text.size() when set (damaged data)
};
// Index + text. Throws std::length_error when text is longer than 32767 and len is unset.
std::string EncodeExt(const ExtEntry& e);
// Text of an entry: each line followed by CR LF, then one NUL byte (the reader skips the last byte).
std::string ExtText(const std::vector<std::string>& lines);

// ---- WWIV 5: config.json and dirs.json, written as JSON text here (no JSON library), pretty-printed
// as the BBS writes them. Texts are given in UTF-8.

// A JSON string: quoted, with quotes, backslashes and control bytes escaped, other bytes as given.
std::string JsonString(std::string_view utf8);

struct Wwiv5Config {
  std::string datadir = "data/";
  std::string systemname, sysopname, systemphone;
  std::uint16_t max_dirs = 64;
};
// {"version": 1, "config": {...}}: the four texts and some of the other members a real file holds
// (a header object, folders, numbers, an array of objects).
std::string ConfigJson(const Wwiv5Config& c);

struct Wwiv5Dir {
  std::string name, filename, path;
  std::optional<std::string> acs;  // unset: the older form, "dsl", "age" and "dar" numbers instead
  std::uint8_t dsl = 0, age = 0;
  std::uint16_t dar = 0, maxfiles = 0, mask = 0;
  std::string area_tag;  // a network's tag for the directory, in "area_tags"; empty: none
};
// {"dirs": [...]} with each directory's members and its "area_tags" array.
std::string DirsJson(const std::vector<Wwiv5Dir>& dirs);

// The acs WWIV 5 gives a directory it converts from 4.x: "user.dsl >= N" for a DSL, "user.age >= N"
// for an age and "user.dar == 'X'" for each DAR letter, joined by " && "; empty for none of them.
std::string ConvertedAcs(std::uint8_t dsl, std::uint8_t age, std::uint16_t dar);

// ---- Names and text files.
// "abc.zip" -> "ABC     .ZIP": upper case, base before the first dot cut/padded to 8, a dot,
// the next 3 characters as extension padded to 3.
std::string AlignedName(std::string_view name);

// Values of the 20 lines of VANTRIX.INI; numbers are written as signed decimal as given, so
// out-of-range values (2, -1, 1029) can be written too.
struct IniValues {
  long long RevisionDate = 1030;
  long long ReservedNumber = 0;
  std::string IFile = "VANTRIX.INC";
  std::string OutFile = "VANTRIX.LST";
  long long OkLogEntry = 1;
  std::array<long long, 4> COM{1016, 760, 1000, 744};
  long long Quiet = 0, Share = 0, FileBBS = 0, Verbatum = 0, HighASCII = 0, WWIV = 0, Extended = 0,
            LongForm = 0, Xistance = 0, GetRealSize = 0, GIFresolution = 0;
};
// The 20 lines, each ended by CR LF.
std::string IniText(const IniValues& v = {});

// Inclusion file: one name per line, CR LF.
std::string IncText(const std::vector<std::string>& names);

// GIF header and logical screen descriptor: signature (cut/padded with NUL to 6), width,
// height, packed byte, background 0, aspect 0: 13 bytes.
std::string GifHeader(std::string_view signature, std::uint16_t width, std::uint16_t height,
                      std::uint8_t packed);

// ---- Files. Parent folders are created as needed; failures throw std::runtime_error.
void WriteFile(const std::filesystem::path& p, std::string_view bytes);
// Writes head, then extends (sparse) or cuts the file to size bytes.
void WriteSizedFile(const std::filesystem::path& p, std::uintmax_t size, std::string_view head = {});

}  // namespace bbswriter
