// The inclusion-file maker: the operator walks the BBS's directory table and picks the directories
// of a new inclusion file, while a backup keeps the default file as it was.
#include "editor/inc_maker.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/config_dat.h"
#include "common/config_json.h"
#include "common/directory_table.h"
#include "common/display_screen.h"
#include "common/existence.h"
#include "common/format.h"
#include "common/output.h"
#include "common/strings.h"
#include "common/textfile.h"
#include "common/wwiv.h"
#include "editor/bbs_files.h"
#include "editor/field_editor.h"
#include "editor/keys.h"
#include "editor/screens.h"
#include "platform/console.h"
#include "platform/dos_paths.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"
#include "platform/out_file.h"

namespace {

// A file copied byte for byte, replacing any file of the target's name; no shell is involved.
bool CopyFile(std::string_view from, std::string_view to, int* err) {
  std::error_code error = dosfs::CopyFile(from, to);
  *err = error.value();
  return !error;
}

// The copy of the default inclusion file that keeps it while the new list is written, when the
// default file existed.
struct Backup {
  std::string TempFile;
  bool made = false;

  bool Present() const { return made && dosfs::Attributes(TempFile) == 0; }
  // Puts the copy back as the default file; the rename replaces it in one step.
  void Restore(const std::string& default_file) const {
    if (Present()) dosfs::Rename(TempFile, default_file);
  }
  void Drop() const {
    if (Present()) dosfs::Remove(TempFile);
  }
};

// A key among Y, N, A and Q (upper-cased); the end of input counts as Q.
int WalkKey(platform::Console& con) {
  for (;;) {
    int key = con.GetKey();
    if (key < 0) return 'Q';
    key = Upper(key);
    if (key == 'Y' || key == 'N' || key == 'A' || key == 'Q') return key;
  }
}

// The maker's screen and the new file's name, proposed as the default file's; empty when the
// operator gave none.
std::string AskForName(const Editor& ed) {
  platform::Console& con = platform::TheConsole();
  con.ClrScr();
  DisplayScreen(kEditorScreens, 0);
  print(1, 2, "\x03kPlease name this inclusion file:");
  print(1, 3, "\x03kPress ESC to abort             :");
  std::string name;
  con.GotoXY(35, 3);
  Input(&name, ed.INI.IFile, 45, 0, 0x1F);
  Cover_Up(72, 25, 7, 0);
  return name;
}

// Copies the default inclusion file, when there is one, to its name with the extension ".TMP".
// False when the copy failed, after saying so on the screen and waiting for a key.
bool MakeBackup(Editor& ed, const std::string& default_file, Backup* backup) {
  if (!FileExist(ed.log, default_file)) return true;
  backup->TempFile = Format("%s.TMP", StripExtension(default_file).c_str());
  // A default file that is itself named *.TMP is not deleted as its own backup; the copy then fails.
  if (dosfs::HostPath(backup->TempFile) != dosfs::HostPath(default_file)) dosfs::Remove(backup->TempFile);
  // The copy is made here, not by the interpreter; its trace is the command line that would make it.
  std::string command = Format("COPY %s %s > NUL", default_file.c_str(), backup->TempFile.c_str());
  if (command.size() > 160) command.resize(160);
  ed.log.Debug("Commandline: %s", command.c_str());
  int error = 0;
  if (!CopyFile(default_file, backup->TempFile, &error)) {
    SystemError(ed.log, error, backup->TempFile);
    Cover_Up(1, 22, 79, 0);
    print(1, 22, "\x03lCannot make temporary INC file, aborting!  \x03" "2Press any key!");
    platform::TheConsole().GetPlainKey();
    return false;
  }
  backup->made = true;
  return true;
}

// What the walk shows of a directory: its data-file name and its name, as the record holds them.
struct ShownDirectory {
  std::array<char, 10> filename{};
  std::array<char, 42> name{};
};

template <size_t N>
void Keep(std::array<char, N>& field, const std::string& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), n, field.begin());
}

// The board's directories, found through the data folder of its configuration (CONFIG.DAT or
// config.json), and the configuration.
struct Directories {
  ConfigRec syscfg;
  bool read = false;
  std::vector<ShownDirectory> shown;  // in table order
};

// The most directories the walk holds: a table's numbers are 16 bits on every WWIV, and a damaged or
// sparse DIRS.DAT of gigabytes must not be held whole.
constexpr uint32_t kMostWalked = 65535;

// The records of the table, read at once: the file is closed before the operator is asked anything,
// so that a lister on another node is never kept from it while the walk waits for keys.
void ReadRecords(RunLog& log, const std::string& path, DirectoryTable& table, std::vector<ShownDirectory>* shown) {
  const uint32_t count = std::min(table.Count(), kMostWalked);
  if (count < table.Count())
    log.Log("ERR: %s holds %u directories; the first %u are walked.", path.c_str(), table.Count(), count);
  shown->reserve(count);
  DirectoryRec d;
  for (uint32_t i = 0; i < count; ++i) {
    ShownDirectory& s = shown->emplace_back();
    if (!table.Record(i, &d)) continue;  // a short read shows nothing
    Keep(s.filename, d.filename);
    Keep(s.name, d.name);
  }
}

// Reads the configuration and the directory table; nothing read, after the log line, when the
// configuration or the table is missing or cannot be opened or read.
Directories ReadDirectoryTable(RunLog& log) {
  Directories found;
  const std::string config_file = BoardConfigFile();
  if (!FileExist(log, config_file)) {
    log.Log("!!>ERROR: CONFIG.DAT not found in current directory!");
    return found;
  }
  // A lister on another node holds it for the moment it takes to read it: as DOS does with a
  // sharing violation, the open is tried again for a while before it counts as failed.
  std::string why;
  std::optional<ConfigRec> syscfg = LoadBoardConfig(config_file, dosfs::Sharing::DenyReadWrite, 50, &why);
  if (!syscfg) {
    if (IsConfigJson(config_file)) log.Log("ERR: Could not read %s: %s", config_file.c_str(), why.c_str());
    log.Log("!!>ERROR: Could not open %s for reading!", config_file.c_str());
    return found;
  }
  found.syscfg = *syscfg;
  const DirectoryTableFile file = FindDirectoryTable(found.syscfg.datadir);
  if (!FileExist(log, file.path)) {
    log.Log("ERROR: Could not find %s!", file.path.c_str());
    return found;
  }
  std::unique_ptr<DirectoryTable> table = OpenDirectoryTable(file, dosfs::Sharing::DenyReadWrite, &why);
  if (!table) {
    if (file.format == DirectoryTableFormat::kDirsJson)
      log.Log("ERR: Could not read %s: %s", file.path.c_str(), why.c_str());
    log.Log("ERROR: Could not open %s for reading!", file.path.c_str());
    return found;
  }
  ReadRecords(log, file.path, *table, &found.shown);
  found.read = true;
  return found;
}

// How the walk ended: whether any directory was chosen, and whether the operator quit it.
struct Walk {
  bool Ok1 = false;
  bool Finished = false;
};

// Shows each directory of the table in turn and writes those the operator takes (Y, or A for all
// the rest) to the new file, until the end of the table or Q.
Walk WalkDirectories(RunLog& log, const std::vector<ShownDirectory>& dirs, TextFile& INCFile,
                    const std::string& FileName) {
  platform::Console& con = platform::TheConsole();
  const auto NumberDirectories = static_cast<uint32_t>(dirs.size());
  Walk walk;
  bool All = false;
  for (uint32_t i = 0; i < NumberDirectories && !walk.Finished; ++i) {
    std::string counter = Format("\x03n\x05" "1%u of %u", i + 1, NumberDirectories);
    PrintText(center(counter, 80), 11, counter);
    const ShownDirectory& DirectoryInfo = dirs[i];
    print(3, 14, "\x03o\x05" "1%-9s", DirectoryInfo.filename.data());
    print(3, 17, "\x03o\x05" "1%-41s", DirectoryInfo.name.data());

    bool Ok = true;
    if (!All) {
      switch (WalkKey(con)) {
        case 'Y':
          Ok = walk.Ok1 = true;
          break;
        case 'N':
          Ok = false;
          break;
        case 'A':
          Ok = walk.Ok1 = All = true;
          break;
        default:
          Ok = false;
          walk.Finished = true;
          break;
      }
    }
    if (Ok) {
      log.Log("\xF0\xF0\xF0 %s added to %s (inclusion file)", DirectoryInfo.filename.data(), FileName.c_str());
      INCFile.Put(DirectoryInfo.filename.data());
      INCFile.Put("\n");
    }
  }
  return walk;
}

// Asks whether to keep the new file, and then whether to make it the default (in memory, until the
// editor saves). False when the operator does not keep it.
bool AskToKeep(Editor& ed, const std::string& FileName) {
  platform::Console& con = platform::TheConsole();
  print(16, 20, "\x03jKeep this inclusion file?  Must press Y to keep!");
  if (Upper(con.GetPlainKey()) != 'Y') return false;
  print(21, 21, "\x03jMake this your default inclusion file?");
  if (Upper(con.GetPlainKey()) == 'Y') ed.INI.IFile = FileName;
  return true;
}

}  // namespace

uint8_t INCMaker(Editor& ed) {
  const std::string FileName = AskForName(ed);
  if (FileName.empty()) return 1;
  const std::string default_file = ed.INI.IFile;
  Backup backup;
  if (!MakeBackup(ed, default_file, &backup)) return 0;
  Cover_Up(1, 2, 80, 0);
  Cover_Up(1, 3, 80, 0);

  Directories dirs = ReadDirectoryTable(ed.log);
  if (!dirs.read) return 0;
  auto INCFile = Refused(ed.log, FileName, BbsFiles(true, &dirs.syscfg)) ? nullptr : TextFile::Create(FileName);
  if (!INCFile) {
    ed.log.Log("ERROR: Could not open temporary INC for writing!");
    return 0;
  }
  const Walk walk = WalkDirectories(ed.log, dirs.shown, *INCFile, FileName);
  const bool written = INCFile->Commit();
  INCFile.reset();
  if (!written) {
    ed.log.Log("ERROR: Could not write %s!", FileName.c_str());
    return 0;
  }

  // Quitting before any directory was chosen, or not keeping the new list, leaves the default file
  // as it was.
  if (walk.Finished && !walk.Ok1) backup.Restore(default_file);
  if (walk.Ok1 && !AskToKeep(ed, FileName)) {
    dosfs::Remove(FileName);
    backup.Restore(default_file);
  }
  backup.Drop();
  return 1;
}
