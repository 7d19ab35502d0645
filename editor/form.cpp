// The settings form: the values drawn over it, and the commands of its keys (the toggles, the port
// addresses, the two file names, the defaults, quitting and the inclusion-file maker).
#include "editor/form.h"

#include <cstdint>
#include <string>

#include "common/display_screen.h"
#include "common/format.h"
#include "common/output.h"
#include "editor/field_editor.h"
#include "editor/inc_maker.h"
#include "editor/keys.h"
#include "editor/screens.h"
#include "editor/settings_file.h"
#include "platform/console.h"

namespace {

// Shows the settings on the form and carries out its commands, one key at a time. Command()
// changes ed.INI in memory through EditPort, EditName and Toggle, and logs what was done; the
// settings file is written only on the quitting keys. DrawValues() reads the same record but is
// not called from here, so a change shows once the caller draws again. The log switch is itself a
// setting, so it is brought up to date after a toggle or a return to the defaults.
constexpr const char* kOn = "ON ";
constexpr const char* kOff = "OFF";

// Both words fill three cells, so NO drawn over YES leaves no S behind.
const char* YesNo(bool on) { return on ? "YES" : "NO "; }

constexpr int kNameFieldWidth = 51;
constexpr int kPortFieldWidth = 6;

void EditPort(Editor& ed, int n) {
  platform::Console& con = platform::TheConsole();
  // A reference into the settings, so an assignment takes effect at once and a refusal has to put
  // the old value back.
  int16_t& port = ed.INI.COM[n - 1];
  print(10, 13, "\x03l\x05" "eDO NOT CHANGE THIS VALUE UNLESS YOU ARE CERTAIN YOU NEED TO!");
  print(2, 25, "\x05" "1\x03oNew value for COM%d base address?", n);
  // Two cells into the port's field, past the "0x" that DrawValues shows: columns 13, 31, 49 and
  // 67 for COM1 to COM4.
  con.GotoXY(11 + 18 * (n - 1) + 2, 12);
  std::string text;
  Input(&text, "", 3, 1, 0x5F);
  if (!text.empty()) {
    // At most three digits come in, so the value fits: "3F8" gives 0x3F8. HexToLong returns 0 for
    // a text that is not hexadecimal, so that and a typed 0 both leave the port alone.
    auto value = static_cast<int16_t>(static_cast<uint16_t>(HexToLong(text)));
    if (value != 0) {
      int16_t old = port;
      port = value;
      for (int other = 1; other <= 4; ++other) {
        // The port being edited already holds the new value and would match itself, so it is
        // skipped.
        if (other == n || ed.INI.COM[other - 1] != value) continue;
        print(2, 25, "\x03l\x05" "1WARNING! YOU MADE COM%d EQUAL TO COM%d, IS THIS OK?", n, other);
        // Any key but Y restores the old address. Only the first port with the same address is
        // asked about.
        if (Upper(con.GetPlainKey()) != 'Y') port = old;
        break;
      }
    }
  }
  // Logged even when nothing changed. The cast to 16 bits keeps a negative stored value from
  // printing with its sign extended.
  ed.log.Log("\xFA\xF9> (%u) COM%u: %#x", static_cast<unsigned>(n), static_cast<unsigned>(n),
         static_cast<unsigned>(static_cast<uint16_t>(port)));
  // Sixty characters, exactly the length of the warning drawn at this place on entry.
  print(10, 13, "\x03o\x05" "e%s", std::string(60, '\xCD').c_str());
}

// The log lines of the name and toggle commands are a fixed lead and the new value.
void EditName(Editor& ed, std::string* name, int row, const char* prompt, const char* log_lead) {
  print(2, 25, "\x05" "1\x03o%s", prompt);
  platform::TheConsole().GotoXY(27, row);
  std::string text;
  // Editing starts from the present name, and typed letters are upper-cased. Clearing the field
  // and pressing Enter gives an empty text, which keeps the old name and logs nothing.
  Input(&text, *name, kNameFieldWidth, 0, 0x1A);
  if (text.empty()) return;
  *name = text;
  ed.log.Log("%s%s", log_lead, name->c_str());
}

void Toggle(Editor& ed, bool* option, const char* log_lead) {
  *option = !*option;
  ed.FollowOkLogEntry();  // turned off, the toggle of the log entries writes no line
  ed.log.Log("%s%s", log_lead, *option ? kOn : kOff);
}

}  // namespace

void DrawValues(Editor& ed) {
  const IniRec& ini = ed.INI;
  std::string title = Format("\x05" "a\x03oVantrix Configuration Editor (%s) - Rev. Date %d", kEditorVersion,
                             ini.RevisionDate);
  PrintText(center(title, 80), 2, title);
  // Each value over its field's whole width: a name is cut where its field ends (inside the box), and a
  // port's field holds the widest address, 0xffff.
  PrintField(27, 7, "\x05" "2\x03i", ini.IFile, kNameFieldWidth);
  PrintField(27, 8, "\x05" "2\x03i", ini.OutFile, kNameFieldWidth);
  for (int n = 0; n < 4; ++n)
    PrintField(11 + 18 * n, 12, "\x05" "5\x03j",
               Format("%#-5x", static_cast<unsigned>(static_cast<uint16_t>(ini.COM[n]))), kPortFieldWidth);
  struct Shown {
    int col, row;
    bool on;
  };
  // GIFresolution is a byte rather than a bool, so it is compared with 0; as it stands it would be
  // a narrowing conversion inside the braces.
  const Shown options[] = {
      {24, 16, ini.Quiet},         {50, 16, ini.HighASCII}, {74, 16, ini.GetRealSize},
      {24, 17, ini.Verbatum},      {50, 17, ini.Xistance},  {74, 17, ini.FileBBS},
      {24, 18, ini.LongForm},      {50, 18, ini.Share},     {74, 18, ini.Extended},
      {24, 19, ini.GIFresolution != 0}, {50, 19, ini.WWIV}, {74, 19, ini.OkLogEntry},
  };
  for (const Shown& o : options) print(o.col, o.row, "\x05" "3\x03m%s", YesNo(o.on));
}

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
      // Toggle() takes a bool, so this byte is flipped here by its lowest bit: 0 becomes 1 and 1
      // becomes 0.
      ini.GIFresolution = static_cast<uint8_t>(ini.GIFresolution ^ 1);
      ed.log.Log("\xFA\xF9> (G) GIF Resolutions     : %s", ini.GIFresolution ? kOn : kOff);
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
      // Logged before the defaults go in, so the line still follows the operator's own setting for
      // log entries.
      ed.log.Log("\xFA\xF9> (!) Restore defaults.");
      SetDefaults(ini);
      ed.FollowOkLogEntry();
      break;
    case '*':
      ed.Finished = true;
      ed.log.Log("\xFA\xF9> (*) Quit and save INI information.");
      WriteConfigFile(ed);
      break;
    case '-':
      ed.log.Log("\xFA\xF9> (-) Quit without saving INI information.");
      ed.Finished = true;
      // Without a settings file at start-up, this key saves too, and whatever was changed in
      // memory goes into the file.
      if (ed.MustSave) {
        ed.log.Log("\xFA\xF9>     File being force-saved.");
        WriteConfigFile(ed);
      }
      break;
    case '/': {
      ed.log.Log("\xFA\xF9> (/) Inclusion file maker.");
      // Zero means failure only; giving no name or declining to keep the new list returns 1 and
      // shows no error.
      if (!INCMaker(ed)) {
        ed.log.Log("!!>ERROR CREATING INCLUSION FILE!");
        Cover_Up(2, 25, 77, 31);
        print(2, 25, "\x03l\x05" "1ERROR CREATING INCLUSION FILE!");
        // Waits for a key so that the message can be read before the screen is cleared.
        platform::TheConsole().GetPlainKey();
      }
      // The maker drew over the form, so the form is put back here. Its values are not;
      // DrawValues() has to follow.
      platform::TheConsole().ClrScr();
      DisplayScreen(kEditorScreens, 1);
      break;
    }
    default:
      break;
  }
}
