// Small BBS folders written record by record, and the files a run added, changed or removed.
#include "tests/support/mini_bbs.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>

namespace minibbs {
namespace {

// A DOS text such as "DATA\" as a relative host path.
std::string HostForm(std::string dos) {
  // A closing backslash becomes a closing slash, so "DATA\" gives "DATA/", which still joins to a
  // folder as a relative path.
  std::replace(dos.begin(), dos.end(), '\\', '/');
  return dos;
}

}  // namespace

bbswriter::UploadsRec File(const std::string& name, const std::string& description, std::uint32_t bytes,
                           std::uint32_t daten, const std::string& upby, std::uint16_t downloads) {
  bbswriter::UploadsRec u;
  // Callers pass a plain name such as ABC.ZIP; the record gets the form AlignedName makes of it.
  // The extended entry in Small goes through the same call so that both names agree.
  u.filename = bbswriter::AlignedName(name);
  u.description = description;
  u.numbytes = bytes;
  u.daten = daten;
  u.upby = upby;
  u.numdloads = downloads;
  return u;
}

Directory Dir(const std::string& name, const std::string& filename, const std::string& path,
              std::vector<bbswriter::UploadsRec> files) {
  Directory d;
  d.rec.name = name;
  d.rec.filename = filename;
  d.rec.path = path;
  d.files = std::move(files);
  return d;
}

Bbs::Bbs() {
  config.datadir = "DATA\\";
  config.systemname = "Test BBS";
  config.systemphone = "555-0100";
  config.sysopname = "The Sysop";
}

// Turns the description into files: each directory adds a record to DIRS.DAT and, as its fields
// ask, a .DIR and an .EXT file. The optional byte fields replace the encoded contents outright,
// which lets a test supply damaged or odd tables.
void Bbs::Write(const fs::path& folder) const {
  bbswriter::WriteFile(folder / "CONFIG.DAT", bbswriter::EncodeConfig(config));
  const fs::path data = folder / HostForm(config.datadir);
  std::string table;
  std::vector<std::string> names;
  for (const Directory& d : dirs) {
    table += bbswriter::EncodeDirectory(d.rec);
    names.push_back(d.rec.filename);
    // With has_dir off, the directory is still in DIRS.DAT but has no .DIR file.
    if (d.has_dir)
      bbswriter::WriteFile(data / (d.rec.filename + ".DIR"), d.dir_bytes ? *d.dir_bytes : bbswriter::DirFile(d.files));
    // ext_bytes makes an .EXT file even when it holds an empty string; with neither it nor any
    // entries, no file is written.
    if (d.ext_bytes || !d.ext.empty()) {
      std::string ext;
      if (d.ext_bytes) {
        ext = *d.ext_bytes;
      } else {
        for (const bbswriter::ExtEntry& e : d.ext) ext += bbswriter::EncodeExt(e);
      }
      bbswriter::WriteFile(data / (d.rec.filename + ".EXT"), ext);
    }
  }
  bbswriter::WriteFile(data / "DIRS.DAT", table);
  // Without inc, VANTRIX.INC names every directory in table order. An inc that is set but empty is
  // used as it is and selects none of them by default.
  bbswriter::WriteFile(folder / "VANTRIX.INC", bbswriter::IncText(inc ? *inc : names));
  if (write_ini) bbswriter::WriteFile(folder / "VANTRIX.INI", bbswriter::IniText(ini));
  for (const auto& [path, bytes] : files) bbswriter::WriteFile(folder / path, bytes);
  for (const auto& [path, size] : sized) bbswriter::WriteSizedFile(folder / path, size);
  for (const std::string& path : folders) fs::create_directories(folder / path);
}

Bbs Small() {
  Bbs b;
  Directory up;
  up.rec.name = "Uploads";
  up.rec.filename = "UPLOADS";
  up.rec.path = "FILES\\UP\\";
  up.rec.dsl = 10;
  up.rec.dar = 0x0001;
  up.rec.maxfiles = 100;
  // The three entries differ in how they match the disk, set up at the end of this function:
  // ABC.ZIP has its stated 120000 bytes, README.TXT states 1000000 but gets 2048, and GONE.ARJ
  // gets no file.
  up.files = {
      File("ABC.ZIP", "Sample", 120000, Ago(3 * kDay), "JOHN DOE #1", 7),
      File("README.TXT",
           "Read \x03"
           "5me\tnow",
           1000000, Ago(1 * kDay), "JANE", 123),
      File("GONE.ARJ", "Missing file", 5000, Ago(20 * kDay), "NOBODY", 0),
  };
  up.ext = {{bbswriter::AlignedName("README.TXT"), bbswriter::ExtText({"First line", "Second line"}), {}}};
  b.dirs.push_back(up);

  Directory pics;
  pics.rec.name = "Pictures";
  pics.rec.filename = "PICS";
  pics.rec.path = "FILES\\PICS\\";
  pics.rec.dsl = 20;
  pics.rec.age = 18;
  pics.rec.dar = 0x0005;
  pics.rec.maxfiles = 50;
  pics.files = {File("SUNSET.GIF", "A sunset", 4000, Ago(2 * kDay), "PAINTER", 42)};
  b.dirs.push_back(pics);

  Directory cd;
  cd.rec.name = "Shareware CD";
  cd.rec.filename = "CDROM";
  // Nothing is created for this path; the directory exists only in the tables.
  cd.rec.path = "E:\\SHARE\\";
  cd.rec.mask = bbswriter::directory::kMaskCdrom;
  cd.files = {File("DOOM.ZIP", "Doom shareware", 2400000, Ago(1 * kDay), "ID", 1000)};
  b.dirs.push_back(cd);

  b.sized["FILES/UP/ABC.ZIP"] = 120000;
  b.sized["FILES/UP/README.TXT"] = 2048;
  b.files["FILES/PICS/SUNSET.GIF"] = bbswriter::GifHeader("GIF89a", 640, 480, 0xF7);
  return b;
}

// Keys are relative paths with forward slashes, such as DATA/DIRS.DAT. Only regular files are
// recorded, so an empty folder that a run makes or removes does not show.
Tree Snapshot(const fs::path& folder) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    tree[fs::relative(it->path(), folder).generic_string()] = e2e::ReadFile(it->path());
  }
  return tree;
}

// Compares the folder's contents before and after the run. New and changed files both land in
// written, while a file rewritten with the same bytes counts as untouched. The screen log and
// captured output do not show up, since e2e::Run keeps them in a folder of its own.
Outcome RunIn(const fs::path& folder, const e2e::RunOptions& options) {
  const Tree before = Snapshot(folder);
  Outcome o;
  o.run = e2e::Run(folder, options);
  o.status = o.run.status;
  const Tree after = Snapshot(folder);
  for (const auto& [path, bytes] : after) {
    // The log is left out of written because its times and memory figures vary; it is returned in
    // normal form in o.log instead.
    if (path == "VANTRIX.LOG") continue;
    auto old = before.find(path);
    if (old == before.end() || old->second != bytes) o.written[path] = bytes;
  }
  for (const auto& [path, bytes] : before)
    if (!after.count(path)) o.removed.push_back(path);
  auto log = after.find("VANTRIX.LOG");
  // This is the whole log as it stands after the run, including any text that was there before it.
  if (log != after.end()) o.log = NormalLog(log->second);
  return o;
}

Outcome RunIn(const fs::path& folder, std::vector<std::string> args, std::string input) {
  e2e::RunOptions options;
  options.args = std::move(args);
  options.input = std::move(input);
  return RunIn(folder, options);
}

// Besides the times, the memory figures are masked: "Memory left @ start: 512k (FCL) 300k (CL)"
// becomes "Memory left @ start: <n>k (FCL) <n>k (CL)". $1 keeps start or end, so the two lines
// stay distinct.
std::string NormalLog(const std::string& log) {
  static const std::regex memory("Memory left @ (start|end): [0-9]+k \\(FCL\\) [0-9]+k \\(CL\\)");
  return std::regex_replace(e2e::LogWithoutTimes(log), memory, "Memory left @ $1: <n>k (FCL) <n>k (CL)");
}

std::string Sp(std::size_t n) { return std::string(n, ' '); }

// body runs first in the same shell, so a umask, limit or exported variable it sets carries over
// to the lister. exec then replaces the shell, which makes the exit status the lister's own, and
// "$@" passes the arguments on unsplit. The returned path is meant for RunOptions::binary.
std::string Wrapper(const fs::path& folder, const std::string& name, const std::string& body) {
  const fs::path p = folder / name;
  bbswriter::WriteFile(p, "#!/bin/sh\n" + body + "\nexec " + e2e::ShellQuote(VANTRIX_BIN) + " \"$@\"\n");
  fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
  return p.string();
}

e2e::RunOptions AsOrdinaryUser(const fs::path& script_folder, std::vector<std::string> args) {
  e2e::RunOptions o;
  o.args = std::move(args);
  // Already an ordinary user: binary stays empty, and Run then picks the built VANTRIX.
  if (geteuid() != 0) return o;
  const std::string user = std::to_string(e2e::OrdinaryUid()) + ":" + std::to_string(e2e::OrdinaryGid());
  o.binary = (script_folder / "as-ordinary-user.sh").string();
  // Run's scratch folder belongs to root and others cannot write in it, so the script creates the
  // screen log while still root and hands it over before dropping to the other user. Status 99
  // marks a failure of that step.
  bbswriter::WriteFile(o.binary, "#!/bin/sh\n"
                                 "if [ -n \"$VANTRIX_SCREEN_LOG\" ]; then\n"
                                 "  : >>\"$VANTRIX_SCREEN_LOG\" && chown " + user + " \"$VANTRIX_SCREEN_LOG\" || exit 99\n"
                                 "fi\n"
                                 "exec " + e2e::AsOrdinaryUser(e2e::ShellQuote(VANTRIX_BIN)) + " \"$@\"\n");
  // Execute permission for the owner is enough, because root starts the script and the user
  // changes only inside it.
  fs::permissions(o.binary, fs::perms::owner_all, fs::perm_options::add);
  return o;
}

}  // namespace minibbs
