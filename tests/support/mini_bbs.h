// Small hand-made BBS folders for whole runs of the lister, and what a run changed in them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace minibbs {

namespace fs = std::filesystem;

// Seconds before the fixed clock of every run.
constexpr std::uint32_t Ago(long long seconds) { return static_cast<std::uint32_t>(e2e::kClock - seconds); }
constexpr long long kDay = 86400;

// A .DIR record: the stored (aligned) name of `name`, its description, size, time stamp, uploader and
// download count.
bbswriter::UploadsRec File(const std::string& name, const std::string& description, std::uint32_t bytes,
                           std::uint32_t daten = Ago(kDay), const std::string& upby = "", std::uint16_t downloads = 0);

// One file directory: its DIRS.DAT record, its .DIR records and its .EXT entries.
struct Directory {
  bbswriter::DirectoryRec rec;
  std::vector<bbswriter::UploadsRec> files;
  std::optional<std::string> dir_bytes;  // written instead of the .DIR made from `files`
  bool has_dir = true;                   // false: no .DIR file at all
  std::vector<bbswriter::ExtEntry> ext;  // no entries and no ext_bytes: no .EXT file
  std::optional<std::string> ext_bytes;  // written instead of the .EXT made from `ext`
};

// A directory with its name, data-file name, DOS path and records.
Directory Dir(const std::string& name, const std::string& filename, const std::string& path,
              std::vector<bbswriter::UploadsRec> files);

struct Bbs {
  bbswriter::ConfigRec config;  // datadir "DATA\" and the BBS's names by default
  std::vector<Directory> dirs;
  std::optional<std::vector<std::string>> inc;  // VANTRIX.INC lines; unset: every directory's data file
  bbswriter::IniValues ini;
  bool write_ini = true;
  std::map<std::string, std::string> files;    // further files by relative path ("FILES/UP/A.ZIP")
  std::map<std::string, std::uint64_t> sized;  // further files of a size (sparse), by relative path
  std::vector<std::string> folders;            // empty folders, by relative path

  Bbs();
  // Writes everything into `folder` (CONFIG.DAT, DATA/DIRS.DAT, the .DIR and .EXT files, ...).
  void Write(const fs::path& folder) const;
};

// The standard fixture: three directories, UPLOADS (ABC.ZIP, README.TXT with an extended
// description, GONE.ARJ missing on disk), PICS (SUNSET.GIF, a real 640x480 GIF header) and CDROM
// (flagged CD-ROM in its mask, DOOM.ZIP).
Bbs Small();

// Files of a folder by relative path ('/' separators) with their bytes.
using Tree = std::map<std::string, std::string>;
Tree Snapshot(const fs::path& folder);

struct Outcome {
  int status = -1;
  Tree written;                      // files added or changed by the run, the log left out
  std::vector<std::string> removed;  // files that were there before and are gone
  std::string log;                   // VANTRIX.LOG as NormalLog gives it
  e2e::RunResult run;
};
// Runs the lister (or options.binary) in `folder` and records what changed.
Outcome RunIn(const fs::path& folder, const e2e::RunOptions& options);
Outcome RunIn(const fs::path& folder, std::vector<std::string> args, std::string input = "");

// The log without its time stamps and with the free-memory figures replaced by "<n>".
std::string NormalLog(const std::string& log);

// n blanks.
std::string Sp(std::size_t n);

// A shell script in `folder` that runs `body` and then execs VANTRIX with the given arguments;
// returns its path (for RunOptions::binary).
std::string Wrapper(const fs::path& folder, const std::string& name, const std::string& body);

// Options that run the lister with `args` as the ordinary user of e2e::OrdinaryUid(): as root, through
// a script in `script_folder` that hands that user the screen log and runs the lister with setpriv.
e2e::RunOptions AsOrdinaryUser(const fs::path& script_folder, std::vector<std::string> args);

}  // namespace minibbs
