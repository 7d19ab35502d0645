// VTXCFG, the settings editor: start-up, the menu loop, the settings reader and writer, and the
// interactive inclusion-file maker.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/format.h"
#include "common/long_options.h"
#include "common/output.h"
#include "common/protected_files.h"
#include "common/strings.h"
#include "common/wwiv.h"
#include "editor/editor.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/signals.h"

namespace {

// Padded to the width of OFF.
constexpr const char* kOn = "ON ";
constexpr const char* kOff = "OFF";

// Works on ints so that negative keys and extended keys pass through unchanged.
int Upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// ---- Settings file

void ReadConfigFile(Editor& ed) {
  EditorReadConfigFile(ed.INI, [&ed](const std::string& line) { ed.LogText(line); });
}

// The files the editor and the lister read, and the BBS's own: the log, the settings file (but for
// the editor's own save), CONFIG.DAT and the files of its data folder.
ProtectedFiles BbsFiles(bool with_settings_file, const ConfigRec* syscfg) {
  ProtectedFiles files;
  files.Add("CONFIG.DAT");
  files.Add(kEditorLogName);
  if (with_settings_file) files.Add(kIniName);
  // Declared outside the if because syscfg may point to it until the data folder is added below.
  ConfigRec read;
  // A null syscfg means the caller has not read CONFIG.DAT, so it is read here; if it cannot be
  // opened, no data folder joins the list.
  if (!syscfg) {
    if (auto f = dosfs::InFile::Open("CONFIG.DAT", dosfs::Sharing::Compatibility)) {
      read = DecodeConfigRec(f->ReadAll(kConfigRecSize));
      syscfg = &read;
    }
  }
  if (syscfg) files.AddDataFolder(syscfg->datadir);
  return files;
}

// True, after the "ERR:" log line naming it, when an output the editor is about to make is a file
// that must not be written over.
bool Refused(Editor& ed, const std::string& name, ProtectedFiles files) {
  std::optional<std::string> found = files.Find(name);
  if (!found) return false;
  ed.LogText(ProtectedFiles::Refusal(name, *found));
  return true;
}

void WriteConfigFile(Editor& ed) {
  if (Refused(ed, kIniName, BbsFiles(false, nullptr)) || !EditorWriteConfigFile(ed.INI)) {
    ed.Log("Cannot create VANTRIX.INI -- Unknown cause!");
    ed.bye(33, "Could not create VANTRIX.INI");
  }
}

// ---- Inclusion-file maker

// A file copied byte for byte, replacing any file of the target's name; no shell is involved.
bool CopyFile(std::string_view from, std::string_view to, int* err) {
  auto src = dosfs::HostPath(from);
  auto dst = dosfs::HostPath(to);
  if (!src || !dst) {
    *err = ENOENT;
    return false;
  }
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, which keeps exceptions
  // other than EditorExit out of main's try block.
  bool copied = std::filesystem::copy_file(*src, *dst, std::filesystem::copy_options::overwrite_existing, ec);
  // The folder's contents have changed, so listings taken before the copy must not be used again.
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

// Asks for a name, backs up the default file, finds the directory table through CONFIG.DAT, walks
// it writing the chosen names, then asks whether to keep the result. The backup has to come before
// the new file is created, because the operator may give the default file's own name and so
// overwrite it.
uint8_t INCMaker(Editor& ed) {
  platform::Console& con = platform::TheConsole();
  con.ClrScr();
  DisplayScreen(0);
  print(1, 2, "\x03kPlease name this inclusion file:");
  print(1, 3, "\x03kPress ESC to abort             :");

  std::string name;
  con.GotoXY(35, 3);
  Input(&name, ed.INI.IFile, 45, 0, 0x1F);
  // Wipes the insert-mode mark that Input drew at column 72: "INS " and a three-character state, 7
  // columns.
  Cover_Up(72, 25, 7, 0);
  // Nothing has been created or changed up to here, so an empty name can simply leave.
  if (name.empty()) return 1;
  const std::string FileName = name;
  const std::string default_file = ed.INI.IFile;

  std::string TempFile;
  bool backup = false;
  if (FileExist(ed, default_file)) {
    // The backup has the default file's name with .TMP as its extension, so LIST.INC is kept as
    // LIST.TMP.
    TempFile = Format("%s.TMP", StripExtension(default_file).c_str());
    // A default file that is itself named *.TMP is not deleted as its own backup; the copy then fails.
    if (dosfs::HostPath(TempFile) != dosfs::HostPath(default_file)) dosfs::Remove(TempFile);
    // The copy is made here, not by the interpreter; its trace is the command line that would make it.
    std::string command = Format("COPY %s %s > NUL", default_file.c_str(), TempFile.c_str());
    // Only the traced command line is cut to 160 characters; the copy itself uses the full names.
    if (command.size() > 160) command.resize(160);
    ed.Debug("Commandline: %s", command.c_str());
    int error = 0;
    // Without a backup the maker stops here, before the new file is created and could replace the
    // default one.
    if (!CopyFile(default_file, TempFile, &error)) {
      SystemError(ed, error, TempFile);
      Cover_Up(1, 22, 79, 0);
      print(1, 22, "\x03lCannot make temporary INC file, aborting!  \x03" "2Press any key!");
      con.GetPlainKey();
      return 0;
    }
    backup = true;
  }
  // Asks anew at each use: RestoreBackup renames the backup away, after which this turns false and
  // the final removal is skipped.
  auto backup_present = [&] { return backup && Exists(TempFile); };

  Cover_Up(1, 2, 80, 0);
  Cover_Up(1, 3, 80, 0);
  bool All = false;
  // Local to the walk and set by Q; the menu loop's own ed.Finished is not touched.
  bool Finished = false;

  if (!FileExist(ed, "CONFIG.DAT")) {
    ed.Log("!!>ERROR: CONFIG.DAT not found in current directory!");
    return 0;
  }
  ConfigRec syscfg;
  {
    // A lister on another node holds it for the moment it takes to read it: as DOS does with a
    // sharing violation, the open is tried again for a while before it counts as failed.
    int error = 0;
    auto f = dosfs::InFile::Open("CONFIG.DAT", dosfs::Sharing::DenyReadWrite, &error);
    // At most 50 more tries with 10 ms between them, about half a second of waiting; an error
    // other than EACCES ends the loop at once.
    for (int retry = 0; retry < 50 && !f && error == EACCES; ++retry) {
      platform::PauseMs(10);
      f = dosfs::InFile::Open("CONFIG.DAT", dosfs::Sharing::DenyReadWrite, &error);
    }
    if (!f) {
      ed.Log("!!>ERROR: Could not open CONFIG.DAT for reading!");
      return 0;
    }
    // f belongs to this inner block, so CONFIG.DAT is closed again before the walk, which may take
    // as long as the operator likes.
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
  // Whole-number division leaves an incomplete record at the end of the table out of the count.
  const uint32_t NumberDirectories = static_cast<uint32_t>(dirs->Length() / kDirectoryRecSize);

  // The decoded syscfg is passed on, so BbsFiles need not open CONFIG.DAT again. A protected name
  // yields a null file and takes the same way out as one that cannot be created.
  auto INCFile = Refused(ed, FileName, BbsFiles(true, &syscfg)) ? nullptr : TextFile::Create(FileName);
  if (!INCFile) {
    dirs.reset();
    ed.Log("ERROR: Could not open temporary INC for writing!");
    return 0;
  }

  // Ok1 remembers over the whole walk that at least one directory was taken; Ok, inside the loop,
  // is about the current one only.
  bool Ok1 = false;
  for (uint32_t i = 0; i < NumberDirectories && !Finished; ++i) {
    std::string counter = Format("\x03n\x05" "1%u of %u", i + 1, NumberDirectories);
    PrintText(center(counter, 80), 11, counter);
    // Zeroed for every directory, so nothing of the record before can show through.
    uint8_t record[kDirectoryRecSize] = {};
    dirs->ReadAt(static_cast<uint32_t>(i * kDirectoryRecSize), record, sizeof record);
    DirectoryRec DirectoryInfo = DecodeDirectoryRec(record);
    // Padded to the full width so that a short name wipes out a longer one left from the directory
    // before; the description below works the same way.
    print(3, 14, "\x03o\x05" "1%-9s", DirectoryInfo.filename.c_str());
    print(3, 17, "\x03o\x05" "1%-41s", DirectoryInfo.name.c_str());

    bool Ok = true;
    // After A no key is read any more, and Ok keeps its starting value of true for the rest of the
    // table.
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
        // This is Q: the directory on the screen is not added, and Finished ends the loop, while
        // names already written stay in the file.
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
  // The result is kept in a variable so that the file can be released and the listings forgotten
  // before a failure returns.
  bool written = INCFile->Commit();
  INCFile.reset();
  dosfs::ForgetListings();
  if (!written) {
    ed.Log("ERROR: Could not write %s!", FileName.c_str());
    return 0;
  }

  // Quitting without a single choice puts the default file back, which matters when the new file
  // was given its name.
  if (Finished && !Ok1 && backup_present()) RestoreBackup(TempFile, default_file);

  if (Ok1) {
    print(16, 20, "\x03jKeep this inclusion file?  Must press Y to keep!");
    // Any key but Y throws the new file away.
    if (Upper(con.GetPlainKey()) == 'Y') {
      print(21, 21, "\x03jMake this your default inclusion file?");
      if (Upper(con.GetPlainKey()) == 'Y') ed.INI.IFile = FileName;
    } else {
      dosfs::Remove(FileName);
      // Follows the removal: if the new file bore the default's name, there is now no default file
      // until the backup is renamed into its place.
      if (backup_present()) RestoreBackup(TempFile, default_file);
    }
  }

  // A backup that was put back has already lost its .TMP name, so this removes only one that was
  // not needed.
  if (backup_present()) dosfs::Remove(TempFile);
  return 1;
}

// ---- The form and its commands

const char* YesNo(bool on) { return on ? "YES" : "NO "; }

// From column 27 the field reaches column 77, inside the box that ends at 79. EditName uses the
// same width as its input limit, so what can be typed can also be shown.
constexpr int kNameFieldWidth = 51;
constexpr int kPortFieldWidth = 6;

// Writes only the values, over the form image loaded by DisplayScreen(1). MenuLoop calls it before
// each key, so a command need only change ed.INI and never redraws a value itself.
void DrawValues(Editor& ed) {
  const IniRec& ini = ed.INI;
  std::string title = Format("\x05" "a\x03oVantrix Configuration Editor (%s) - Rev. Date %d", kEditorVersion,
                             ini.RevisionDate);
  PrintText(center(title, 80), 2, title);
  // Each value over its field's whole width: a name is cut where its field ends (inside the box), and a
  // port's field holds the widest address, 0xffff.
  PrintField(27, 7, "\x05" "2\x03i", ini.IFile, kNameFieldWidth);
  PrintField(27, 8, "\x05" "2\x03i", ini.OutFile, kNameFieldWidth);
  // The cast to uint16_t keeps a negative int16_t from being widened with its sign: -1 shows as
  // 0xffff, not 0xffffffff.
  for (int n = 0; n < 4; ++n)
    PrintField(11 + 18 * n, 12, "\x05" "5\x03j",
               Format("%#-5x", static_cast<unsigned>(static_cast<uint16_t>(ini.COM[n]))), kPortFieldWidth);
  struct Shown {
    int col, row;
    bool on;
  };
  // Row by row in the order of kToggles in screens.cpp; the columns are two past the end of each
  // label there.
  const Shown options[] = {
      {24, 16, ini.Quiet},         {50, 16, ini.HighASCII}, {74, 16, ini.GetRealSize},
      {24, 17, ini.Verbatum},      {50, 17, ini.Xistance},  {74, 17, ini.FileBBS},
      {24, 18, ini.LongForm},      {50, 18, ini.Share},     {74, 18, ini.Extended},
      {24, 19, ini.GIFresolution != 0}, {50, 19, ini.WWIV}, {74, 19, ini.OkLogEntry},
  };
  // "NO " carries a blank so that it covers the S of an earlier "YES".
  for (const Shown& o : options) print(o.col, o.row, "\x05" "3\x03m%s", YesNo(o.on));
}

// n is the port's number from 1 to 4, its slot in COM being n - 1.
void EditPort(Editor& ed, int n) {
  platform::Console& con = platform::TheConsole();
  int16_t& port = ed.INI.COM[n - 1];
  // The warning, 60 characters long, lies over the bottom line of the ports' box; the last print
  // of this function draws 60 line characters there again.
  print(10, 13, "\x03l\x05" "eDO NOT CHANGE THIS VALUE UNLESS YOU ARE CERTAIN YOU NEED TO!");
  print(2, 25, "\x05" "1\x03oNew value for COM%d base address?", n);
  // The + 2 steps over the "0x" that DrawValues shows, so for COM1 typing starts at column 13.
  con.GotoXY(11 + 18 * (n - 1) + 2, 12);
  std::string text;
  // Starts empty and takes up to three digits in either case, as HexToLong reads both.
  Input(&text, "", 3, 1, 0x5F);
  if (!text.empty()) {
    auto value = static_cast<int16_t>(static_cast<uint16_t>(HexToLong(text)));
    // HexToLong gives 0 both for a typed zero and for text that is not hexadecimal, so either one
    // leaves the port as it was.
    if (value != 0) {
      int16_t old = port;
      port = value;
      // Looks for another port with the same address. If COM1 holds 3F8 and 3F8 is typed for COM2,
      // the question names both, and any answer but Y brings COM2's old value back. The break
      // means one question even when several ports match.
      for (int other = 1; other <= 4; ++other) {
        if (other == n || ed.INI.COM[other - 1] != value) continue;
        print(2, 25, "\x03l\x05" "1WARNING! YOU MADE COM%d EQUAL TO COM%d, IS THIS OK?", n, other);
        if (Upper(con.GetPlainKey()) != 'Y') port = old;
        break;
      }
    }
  }
  // Logged on every path, so the line shows the value in force even when nothing was changed.
  ed.Log("\xFA\xF9> (%u) COM%u: %#x", static_cast<unsigned>(n), static_cast<unsigned>(n),
         static_cast<unsigned>(static_cast<uint16_t>(port)));
  print(10, 13, "\x03o\x05" "e%s", std::string(60, '\xCD').c_str());
}

// The log lines of the name and toggle commands are a fixed lead and the new value.
void EditName(Editor& ed, std::string* name, int row, const char* prompt, const char* log_lead) {
  // The field opens with the current name in it. The 0 passed to Input stores letters in upper
  // case, and an empty answer keeps the old name and logs nothing.
  print(2, 25, "\x05" "1\x03o%s", prompt);
  platform::TheConsole().GotoXY(27, row);
  std::string text;
  Input(&text, *name, kNameFieldWidth, 0, 0x1A);
  if (text.empty()) return;
  *name = text;
  ed.Log("%s%s", log_lead, name->c_str());
}

void Toggle(Editor& ed, bool* option, const char* log_lead) {
  *option = !*option;
  // The option is flipped first and logged second. For OkLogEntry this means that switching it on
  // is logged while switching it off is not, as Log already finds it false.
  ed.Log("%s%s", log_lead, *option ? kOn : kOff);
}

// Expects a key already put in upper case by MenuLoop; a key with no case here does nothing.
void Command(Editor& ed, int key) {
  IniRec& ini = ed.INI;
  switch (key) {
    case '1':
    case '2':
    case '3':
    case '4':
      EditPort(ed, key - '0');
      break;
    case 'B':
      EditName(ed, &ini.IFile, 7, "Please specify your default inclusion file:", "\xFA\xF9> (B) INC file: ");
      break;
    case 'C':
      EditName(ed, &ini.OutFile, 8, "Please specify the default OUTPUT path/file name:",
               "\xFA\xF9> (C) Output file: ");
      break;
    case 'D':
      Toggle(ed, &ini.Quiet, "\xFA\xF9> (D) Quiet Mode          : ");
      break;
    case 'E':
      Toggle(ed, &ini.Verbatum, "\xFA\xF9> (E) Verbose listings    : ");
      break;
    case 'F':
      Toggle(ed, &ini.LongForm, "\xFA\xF9> (F) More information    : ");
      break;
    case 'G':
      // GIFresolution is a byte, not a bool, so it cannot go through Toggle; the XOR flips its
      // lowest bit, 0 to 1 and back.
      ini.GIFresolution = static_cast<uint8_t>(ini.GIFresolution ^ 1);
      ed.Log("\xFA\xF9> (G) GIF Resolutions     : %s", ini.GIFresolution ? kOn : kOff);
      break;
    case 'H':
      Toggle(ed, &ini.HighASCII, "\xFA\xF9> (H) Strip high/low ASCII: ");
      break;
    case 'I':
      Toggle(ed, &ini.Xistance, "\xFA\xF9> (I) File's DOS existance: ");
      break;
    case 'J':
      Toggle(ed, &ini.Share, "\xFA\xF9> (J) File sharing        : ");
      break;
    case 'K':
      Toggle(ed, &ini.WWIV, "\xFA\xF9> (K) WWIV color codes    : ");
      break;
    case 'L':
      Toggle(ed, &ini.GetRealSize, "\xFA\xF9> (L) File's DOS size     : ");
      break;
    case 'M':
      Toggle(ed, &ini.FileBBS, "\xFA\xF9> (M) Make FILES.BBS      : ");
      break;
    case 'N':
      Toggle(ed, &ini.Extended, "\xFA\xF9> (N) Extended description: ");
      break;
    case 'O':
      Toggle(ed, &ini.OkLogEntry, "\xFA\xF9> (O) Log file entries    : ");
      break;
    case '!':
      // Logged before the defaults go in, since they may change OkLogEntry and with it whether the
      // line is written.
      ed.Log("\xFA\xF9> (!) Restore defaults.");
      SetDefaults(ini);
      break;
    case '*':
      ed.Finished = true;
      ed.Log("\xFA\xF9> (*) Quit and save INI information.");
      WriteConfigFile(ed);
      break;
    case '-':
      ed.Log("\xFA\xF9> (-) Quit without saving INI information.");
      ed.Finished = true;
      // MustSave is set when the editor started without a VANTRIX.INI, so even this command then
      // leaves a settings file behind.
      if (ed.MustSave) {
        ed.Log("\xFA\xF9>     File being force-saved.");
        WriteConfigFile(ed);
      }
      break;
    case '/': {
      ed.Log("\xFA\xF9> (/) Inclusion file maker.");
      if (!INCMaker(ed)) {
        ed.Log("!!>ERROR CREATING INCLUSION FILE!");
        // The maker returned without changing screens, so the message goes over row 25 of whatever
        // it left and waits for a key before the form comes back.
        Cover_Up(2, 25, 77, 31);
        print(2, 25, "\x03l\x05" "1ERROR CREATING INCLUSION FILE!");
        platform::TheConsole().GetPlainKey();
      }
      // The maker had the whole screen, so the form image is loaded afresh; the next turn of
      // MenuLoop fills in the values.
      platform::TheConsole().ClrScr();
      DisplayScreen(1);
      break;
    }
    default:
      break;
  }
}

void StartUp(Editor& ed, int argc, char** argv) {
  platform::Console& con = platform::TheConsole();
  ed.Finished = false;
  ed.MustSave = false;
  // Set before the file is read, so that a missing or rejected VANTRIX.INI still leaves a complete
  // set of values.
  SetDefaults(ed.INI);
  con.HideCursor();
  // Opened before the settings are read, because rejection lines from the reader go to this log.
  ed.LogFile = LogWriter::Open(kEditorLogName);
  ed.Log("\n[%s log opened: %s]", kEditorVersion,
         platform::FormatLocal(kEditorLogTime, platform::Now()).c_str());
  if (FileExist(ed, kIniName))
    ReadConfigFile(ed);
  else
    ed.MustSave = true;
  // Has to wait for the settings, as it depends on OkLogEntry; MenuLoop sets it again before each
  // key.
  if (ed.LogFile) ed.LogFile->CloseOnSignal(ed.INI.OkLogEntry);

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    for (char& c : arg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The test of OkDebug keeps a second /DEBUG from being logged again.
    if (arg == "/DEBUG" && !ed.OkDebug) {
      ed.OkDebug = 1;
      ed.Log("/DEBUG -- Turning DEBUG information ON.");
    }
  }
  if (dosfs::Attributes("DEBUG.XXX") == 0) ed.OkDebug = 1;

  con.ClrScr();
  Banner(kEditorVersion, 12);
  con.Present();
  platform::CosmeticPauseMs(3000);
  con.ClrScr();
  DisplayScreen(1);
}

void MenuLoop(Editor& ed) {
  platform::Console& con = platform::TheConsole();
  while (!ed.Finished) {
    if (ed.LogFile) ed.LogFile->CloseOnSignal(ed.INI.OkLogEntry);
    Cover_Up(2, 25, 77, 31);
    DrawValues(ed);
    int key = con.GetKey();  // an extended key means nothing here
    // The end of input arrives as a negative key and is taken as the quit command, which sets
    // Finished and so ends a headless run.
    Command(ed, key < 0 ? '-' : Upper(key));
  }
}

enum LongOption { kHelpOption, kVersionOption };

constexpr longopt::Option kLongOptions[] = {
    {kHelpOption, "help", "", "show this help and end"},
    {kVersionOption, "version", "", "show the version and end"},
};

// The help text is kept in two parts because the lines made from kLongOptions go between them; a
// new long option is described there by its table entry alone.
constexpr const char* kUsageHead =
    "Usage: VTXCFG [/DEBUG]\n"
    "       VTXCFG --help | --version\n"
    "VTXconfig v1.10, the full-screen editor of the lister's settings VANTRIX.INI,\n"
    "with a maker of inclusion files. Run it in the BBS main folder; VANTRIX runs it\n"
    "by itself when VANTRIX.INI is missing or invalid, and for /C. Headless, it\n"
    "reads its keys from standard input and at their end quits as - does.\n"
    "\n"
    "DOS switch:\n"
    "  /DEBUG   debug lines in VANTRIX.LOG\n"
    "\n"
    "Long options:\n";

constexpr const char* kUsageTail =
    "\n"
    "Environment:\n"
    "  COMSPEC             the command interpreter (the inclusion-file maker's copy)\n"
    "  VANTRIX_DRIVE_<X>   the folder standing for DOS drive X: in the BBS's paths\n"
    "  VANTRIX_NODELAY=1   skip the three-second banner\n"
    "  VANTRIX_SCREEN_LOG  a file that gets the screen as text at every key wait\n"
    "  VANTRIX_CLOCK       fix the clock at these seconds since 1970\n"
    "\n"
    "Keys: B and C the default inclusion and report files; 1 to 4 the COM base\n"
    "addresses (on Linux VANTRIX_COM<n> names the caller's line; a base of 0 still\n"
    "sends nothing to it, any other value is kept for the file's sake); D to O the\n"
    "toggles; ! the defaults; / the inclusion-file maker; * quit and save; - quit\n"
    "without saving.\n";

// Long options end the program before anything is read or written; a DOS switch is read by StartUp.
int LongOptions(int argc, char** argv) {
  longopt::Parsed parsed = longopt::Parse(kLongOptions, argc, argv);
  if (!parsed.error.empty()) return longopt::Refuse("VTXCFG", parsed.error);
  for (const longopt::Given& option : parsed.given) {
    switch (option.id) {
      case kHelpOption: {
        std::string text = kUsageHead + longopt::Describe(kLongOptions) + kUsageTail +
                           longopt::WhereTheDocsAre("VTXCFG(1), vantrix.ini(5), VANTRIX(1)");
        std::fputs(text.c_str(), stdout);
        return 0;
      }
      case kVersionOption:
        std::fputs(longopt::VersionLine("VTXCFG", kEditorVersion).c_str(), stdout);
        return 0;
    }
  }
  // Nothing here ended the program: -1 sends main on to StartUp, while 0 or more is returned as
  // the exit status.
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before signal handling and the Editor exist, so --help and --version open no log and
  // touch no settings.
  if (int status = LongOptions(argc, argv); status >= 0) return status;
  platform::StartSignalHandling();
  Editor ed;
  int status = 0;
  try {
    StartUp(ed, argc, argv);
    MenuLoop(ed);
    // The normal end leaves by an exception as well: bye throws EditorExit with status 0, caught
    // just below like the 33 of a failed save.
    ed.bye(0, "FINISHED %s", kEditorVersion);
  } catch (const EditorExit& e) {
    status = e.status;
  }
  ed.LogFile.reset();
  platform::TheConsole().Finish();
  // ExitNote is filled by bye only for an error in a headless run; it is written once the console
  // is finished.
  if (!ed.ExitNote.empty()) std::fputs((ed.ExitNote + "\n").c_str(), stderr);
  // Keeps the status within the one byte a process can hand back; 33 is unchanged by it.
  return status & 0xFF;
}
