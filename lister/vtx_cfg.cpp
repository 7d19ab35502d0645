// The lister's settings check and reader, the /* settings report, and the inclusion-file maker.
#include "common/format.h"
#include "lister/run.h"
#include "platform/in_file.h"

// Makes sure VANTRIX.INI is usable, loads it into run.INI, and can report those settings or build
// an inclusion file from the BBS's directory table. The check has to come before the load, because
// the load tests neither the revision nor the number of lines. A file that is missing, unreadable,
// old or of the wrong length starts VTXCFG instead of ending the run.
void CheckConfigFile(Run& run) {
  if (!FileExist(run, kIniName)) {
    run.Log("\xFA\xF9> VANTRIX.INI is missing -- auto-executing VTXCFG program.");
    ExecuteCFG(run, 1);
    return;
  }
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(kIniName);
  if (!reader) {
    run.Log("\xFA\xF9> Unable to open VANTRIX.INI -- auto-executing VTXCFG program.");
    ExecuteCFG(run, 1);
    return;
  }
  std::string first;
  // An empty file has no first line and is handled as an old one.
  if (!reader->Next(&first) || static_cast<int16_t>(AtoL(first)) != kIniRevision) {
    // The reader is released first, so this run does not hold the file open while VTXCFG runs.
    reader.reset();
    run.Log("\xFA\xF9> VANTRIX.INI is old -- auto-executing VTXCFG program.");
    ExecuteCFG(run, 1);
    return;
  }
  // The lines are counted from the start again; past 20 the count is wrong however long the file.
  reader->Rewind();
  const size_t count = ReadIniLines(*reader, kIniLines + 1).size();
  reader.reset();
  if (count != kIniLines) {
    run.Log("\xFA\xF9> VANTRIX.INI is the wrong size -- auto-executing VTXCFG program.");
    ExecuteCFG(run, 1);
  }
}

// Opens the file afresh, after VTXCFG may have run, and ends the run with status 19 if it still
// cannot be opened.
void ReadConfigFile(Run& run) {
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(kIniName);
  if (!reader) run.bye(19, "ERROR: Unable to open VANTRIX.INI for reading!");
  ApplyIniLines(run.INI, ReadIniLines(*reader, kIniLines));
}

// Writes through run.Log, so StartUp calls it only while log entries are on.
void DisplayINIvalues(Run& run) {
  const IniRec& ini = run.INI;
  auto on = [](bool flag) { return flag ? "ON" : "OFF"; };
  run.Log("\n(!) VANTRIX.INI revision date: %u", 1030u);
  run.Log("(!) Default inclusion file   : %s", ini.IFile.c_str());
  run.Log("(!) Default output file      : %s", ini.OutFile.c_str());
  // Indexes 0 to 3 are shown as COM1 to COM4. The 16-bit cast keeps a base of 8000h or above from
  // printing with extra leading F digits if it is held as a signed value.
  for (int i = 0; i < 4; ++i)
    run.Log("(!) COM%d base address        : %#x", i + 1, static_cast<unsigned>(static_cast<uint16_t>(ini.COM[i])));
  run.Log("(!) Log file entries are     : %s", on(ini.OkLogEntry));
  // Quiet is the opposite of what is shown: when it is set, screen updating reads OFF.
  run.Log("(!) Screen updating is       : %s", on(!ini.Quiet));
  run.Log("(!) File sharing is          : %s", on(ini.Share));
  run.Log("(!) FILES.BBS creation is    : %s", on(ini.FileBBS));
  run.Log("(!) Directory information is : %s", on(ini.Verbatum));
  run.Log("(!) Strip high/low ASCII is  : %s", on(ini.HighASCII));
  run.Log("(!) Include WWIV color codes : %s", on(ini.WWIV));
  run.Log("(!) Extended descriptions are: %s", on(ini.Extended));
  run.Log("(!) Long file information is : %s", on(ini.LongForm));
  run.Log("(!) Check DOS file existance : %s", on(ini.Xistance));
  run.Log("(!) Check DOS file size      : %s", on(ini.GetRealSize));
  run.Log("(!) Include GIF resolutions  : %s\n", on(ini.GIFresolution != 0));
}

// Writes the filename field of each whole DIRS.DAT record on its own line. Returns 1 once the file
// is committed and 0 after logging a failure; a table with no records still gives 1 and an empty
// file.
uint8_t CreateInclusionFile(Run& run, const std::string& file_name) {
  std::string table = run.syscfg.datadir + "DIRS.DAT";
  if (!FileExist(run, table)) {
    run.Log("ERROR: Could not find %s!", table.c_str());
    return 0;
  }
  auto dirs = dosfs::InFile::Open(table, dosfs::Sharing::DenyReadWrite);
  if (!dirs) {
    run.Log("ERROR: Could not open %s for reading!", table.c_str());
    return 0;
  }
  // The division drops an incomplete record at the end of the table.
  uint64_t count = dirs->Length() / kDirectoryRecSize;
  // A refused name and a failed create both leave inc null and share one error path.
  auto inc = RefusedOutput(run, file_name, true) ? nullptr : TextFile::Create(file_name);
  if (!inc) {
    run.Log("ERROR: Could not open INC for writing!");
    return 0;
  }
  std::string block;
  constexpr uint64_t kBlockRecords = 512;
  for (uint64_t first = 0; first < count; first += kBlockRecords) {
    // Blocks keep memory use bounded: 1000 records are read as 512 and then 488.
    uint64_t n = count - first < kBlockRecords ? count - first : kBlockRecords;
    block.resize(n * kDirectoryRecSize);
    size_t got = dirs->ReadAt(first * kDirectoryRecSize, block.data(), block.size());
    // The second condition stops at the last record that was read whole, so a short read never
    // decodes leftover bytes in the block.
    for (uint64_t i = 0; i < n && (i + 1) * kDirectoryRecSize <= got; ++i) {
      DirectoryRec d = DecodeDirectoryRec(reinterpret_cast<const uint8_t*>(block.data()) + i * kDirectoryRecSize);
      inc->Put(d.filename);
      inc->Put("\n");
    }
  }
  // Success depends on the commit, as the Put calls above are not checked one by one.
  if (!inc->Commit()) {
    run.Log("ERR: Error writing %s!", file_name.c_str());
    return 0;
  }
  return 1;
}
