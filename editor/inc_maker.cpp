// The inclusion-file maker: the operator walks the BBS's directory table and picks the directories
// of a new inclusion file, while a backup keeps the default file as it was.
#include "editor/inc_maker.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/format.h"
#include "common/output.h"
#include "common/strings.h"
#include "common/textfile.h"
#include "common/wwiv.h"
#include "editor/bbs_files.h"
#include "editor/existence.h"
#include "editor/field_editor.h"
#include "editor/keys.h"
#include "editor/screens.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace {

// A file copied byte for byte, replacing any file of the target's name; no shell is involved.
bool CopyFile(std::string_view from, std::string_view to, int* err) {
  auto src = dosfs::HostPath(from);
  auto dst = dosfs::HostPath(to);
  if (!src || !dst) {
    *err = ENOENT;
    return false;
  }
  std::error_code ec;
  bool copied = std::filesystem::copy_file(*src, *dst, std::filesystem::copy_options::overwrite_existing, ec);
  dosfs::ForgetListings();
  *err = ec ? ec.value() : 0;
  return copied && !ec;
}

// The backup put back as the default inclusion file; the rename replaces it in one step.
void RestoreBackup(const std::string& backup, const std::string& default_file) {
  auto from = dosfs::HostPath(backup);
  auto to = dosfs::HostPath(default_file);
  if (!from || !to) return;
  std::error_code ec;
  std::filesystem::rename(*from, *to, ec);
  dosfs::ForgetListings();
}

bool Exists(std::string_view name) { return dosfs::Attributes(name) == 0; }

// A key among Y, N, A and Q (upper-cased); the end of input counts as Q.
int WalkKey(platform::Console& con) {
  for (;;) {
    int key = con.GetKey();
    if (key < 0) return 'Q';
    key = Upper(key);
    if (key == 'Y' || key == 'N' || key == 'A' || key == 'Q') return key;
  }
}

}  // namespace

uint8_t INCMaker(Editor& ed) {
  platform::Console& con = platform::TheConsole();
  con.ClrScr();
  DisplayScreen(0);
  print(1, 2, "\x03kPlease name this inclusion file:");
  print(1, 3, "\x03kPress ESC to abort             :");

  std::string name;
  con.GotoXY(35, 3);
  Input(&name, ed.INI.IFile, 45, 0, 0x1F);
  Cover_Up(72, 25, 7, 0);
  if (name.empty()) return 1;
  const std::string FileName = name;
  const std::string default_file = ed.INI.IFile;

  std::string TempFile;
  bool backup = false;
  if (FileExist(ed, default_file)) {
    TempFile = Format("%s.TMP", StripExtension(default_file).c_str());
    // A default file that is itself named *.TMP is not deleted as its own backup; the copy then fails.
    if (dosfs::HostPath(TempFile) != dosfs::HostPath(default_file)) dosfs::Remove(TempFile);
    // The copy is made here, not by the interpreter; its trace is the command line that would make it.
    std::string command = Format("COPY %s %s > NUL", default_file.c_str(), TempFile.c_str());
    if (command.size() > 160) command.resize(160);
    ed.Debug("Commandline: %s", command.c_str());
    int error = 0;
    if (!CopyFile(default_file, TempFile, &error)) {
      SystemError(ed, error, TempFile);
      Cover_Up(1, 22, 79, 0);
      print(1, 22, "\x03lCannot make temporary INC file, aborting!  \x03" "2Press any key!");
      con.GetPlainKey();
      return 0;
    }
    backup = true;
  }
  auto backup_present = [&] { return backup && Exists(TempFile); };

  Cover_Up(1, 2, 80, 0);
  Cover_Up(1, 3, 80, 0);
  bool All = false;
  bool Finished = false;

  if (!FileExist(ed, "CONFIG.DAT")) {
    ed.Log("!!>ERROR: CONFIG.DAT not found in current directory!");
    return 0;
  }
  ConfigRec syscfg;
  {
    auto f = dosfs::InFile::Open("CONFIG.DAT", dosfs::Sharing::DenyReadWrite);
    if (!f) {
      ed.Log("!!>ERROR: Could not open CONFIG.DAT for reading!");
      return 0;
    }
    syscfg = DecodeConfigRec(f->ReadAll(kConfigRecSize));
  }

  std::string dirs_name = FormatCut(160, "%sDIRS.DAT", syscfg.datadir.c_str());
  if (!FileExist(ed, dirs_name)) {
    ed.Log("ERROR: Could not find %s!", dirs_name.c_str());
    return 0;
  }
  auto dirs = dosfs::InFile::Open(dirs_name, dosfs::Sharing::DenyReadWrite);
  if (!dirs) {
    ed.Log("ERROR: Could not open %s for reading!", dirs_name.c_str());
    return 0;
  }
  const uint32_t NumberDirectories = static_cast<uint32_t>(dirs->Length() / kDirectoryRecSize);

  auto INCFile = Refused(ed, FileName, BbsFiles(true, &syscfg)) ? nullptr : TextFile::Create(FileName);
  if (!INCFile) {
    dirs.reset();
    ed.Log("ERROR: Could not open temporary INC for writing!");
    return 0;
  }

  bool Ok1 = false;
  for (uint32_t i = 0; i < NumberDirectories && !Finished; ++i) {
    std::string counter = Format("\x03n\x05" "1%u of %u", i + 1, NumberDirectories);
    PrintText(center(counter, 80), 11, counter);
    uint8_t record[kDirectoryRecSize] = {};
    dirs->ReadAt(static_cast<uint32_t>(i * kDirectoryRecSize), record, sizeof record);
    DirectoryRec DirectoryInfo = DecodeDirectoryRec(record);
    print(3, 14, "\x03o\x05" "1%-9s", DirectoryInfo.filename.c_str());
    print(3, 17, "\x03o\x05" "1%-41s", DirectoryInfo.name.c_str());

    bool Ok = true;
    if (!All) {
      switch (WalkKey(con)) {
        case 'Y':
          Ok = Ok1 = true;
          break;
        case 'N':
          Ok = false;
          break;
        case 'A':
          Ok = Ok1 = All = true;
          break;
        default:
          Ok = false;
          Finished = true;
          break;
      }
    }
    if (Ok) {
      ed.Log("\xF0\xF0\xF0 %s added to %s (inclusion file)", DirectoryInfo.filename.c_str(), FileName.c_str());
      INCFile->Put(DirectoryInfo.filename);
      INCFile->Put("\n");
    }
  }
  dirs.reset();
  bool written = INCFile->Commit();
  INCFile.reset();
  dosfs::ForgetListings();
  if (!written) {
    ed.Log("ERROR: Could not write %s!", FileName.c_str());
    return 0;
  }

  if (Finished && !Ok1 && backup_present()) RestoreBackup(TempFile, default_file);

  if (Ok1) {
    print(16, 20, "\x03jKeep this inclusion file?  Must press Y to keep!");
    if (Upper(con.GetPlainKey()) == 'Y') {
      print(21, 21, "\x03jMake this your default inclusion file?");
      if (Upper(con.GetPlainKey()) == 'Y') ed.INI.IFile = FileName;
    } else {
      dosfs::Remove(FileName);
      if (backup_present()) RestoreBackup(TempFile, default_file);
    }
  }

  if (backup_present()) dosfs::Remove(TempFile);
  return 1;
}
