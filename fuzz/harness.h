// Shared plumbing of the fuzz targets: one work folder per process, a small valid BBS in it, and
// whole lister runs in-process.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/file_layer.h"
#include "platform/workers.h"
#include "tools/bbs_writer.h"

namespace fuzz {

// Once per process: a fixed environment (clock, no pauses, no serial ports, no mapped drives, a
// harmless COMSPEC) and a fresh work folder.
void Init(const char* target);

// The work folder is the current folder while one of these lives (one per input), so that the
// paths libFuzzer was given keep their meaning between inputs. The input has a console without
// keys, worker threads and a file layer of its own, as a program run has them.
class InWorkFolder {
 public:
  InWorkFolder();
  ~InWorkFolder();
  InWorkFolder(const InWorkFolder&) = delete;
  InWorkFolder& operator=(const InWorkFolder&) = delete;

 private:
  std::string previous_;
  std::unique_ptr<platform::Console> console_;
  std::unique_ptr<platform::Workers> workers_;
  std::unique_ptr<dosfs::FileLayer> files_;
};

// Removes everything in the work folder.
void Clear();
// Writes a file under the work folder (relative path with '/'), parent folders included.
void Put(const std::string& path, std::string_view bytes);
std::string Get(const std::string& path);

// Settings of the small BBS: everything that makes the writer do work is on.
bbswriter::IniValues BusySettings();
// Settings carved from two bytes of an input, one flag a bit: b0 the quiet, sharing, FILES.BBS,
// verbatim, high-ASCII, WWIV, extended and long-form flags; b1's low three bits the existence,
// real-size and GIF flags (its high five bits are the targets' own).
bbswriter::IniValues SettingsOfBits(uint8_t b0, uint8_t b1);
// CONFIG.DAT, DATA\DIRS.DAT with UPLOADS, PICS and CDROM, their .DIR files, an .EXT file, the
// files on disk (one GIF), VANTRIX.INC naming all three, VANTRIX.INI and an editor stand-in.
void WriteSmallBbs(const bbswriter::IniValues& ini = BusySettings());
// The editor stand-in alone (an empty executable VTXCFG): the lister finds it and never needs it.
void WriteEditorStandIn();

// One lister run with these arguments (program name excluded), after the folder changed.
int RunLister(const std::vector<std::string>& args);

// A temporary file of a file written whole (".NAME.vtx-PID-xxxxxx") left anywhere in the work folder.
bool TempFileLeft(std::string* which);

// Exit statuses a lister run may end with: the reasons of its table and the direct exits.
bool KnownStatus(int status);

// The lines of a CR LF text file, without their line ends.
std::vector<std::string> LinesOf(const std::string& text);

// Reference decoding of a record's bytes, written apart from the readers: a text field is its bytes
// up to the first NUL, the width or the end of the data; an integer is little-endian, missing bytes 0.
std::string RefText(std::string_view record, size_t offset, size_t width);
uint32_t RefUnsigned(std::string_view record, size_t offset, size_t bytes);

// Lines as a DOS text-mode fgets with a buffer of limit + 1 bytes reads them: CR LF reads as LF, a
// Ctrl-Z ends the text, a read stops after LF or at `limit` characters. Written apart from the readers.
std::vector<std::string> RefTextLines(std::string_view content, size_t limit = 79);
// C atol on 32 bits, wrapping: blanks, a sign, digits.
int32_t RefAtol(std::string_view text);
// The text up to its first NUL, as a C string holds it.
std::string RefCString(std::string_view text);

// A JSON text as a record field of `width` holds it, when the text is plain ASCII: up to its first NUL
// and cut to the width. Nothing for a text with other characters (only its width can be checked).
std::optional<std::string> RefAsciiField(std::string_view utf8, size_t width);

// A finding: prints it and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = "");

}  // namespace fuzz
