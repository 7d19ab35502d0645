// The inclusion file made from the directory table (DIRS.DAT or dirs.json), and read back into the names that select directories.
#include "lister/inclusion.h"

#include "common/directory_table.h"
#include "common/existence.h"
#include "common/strings.h"
#include "platform/in_file.h"

// Finds the directory table, opens it, then writes one line for each record that can be read. The
// output is created only after the table is open, so a missing or unreadable table leaves an
// existing inclusion file alone.
uint8_t CreateInclusionFile(const ConfigRec& syscfg, RunLog& log, OutputGuard& guard, const std::string& file_name) {
  const DirectoryTableFile table_file = FindDirectoryTable(syscfg.datadir);
  if (!FileExist(log, table_file.path)) {
    log.Log("ERROR: Could not find %s!", table_file.path.c_str());
    return 0;
  }
  std::string why;
  std::unique_ptr<DirectoryTable> table = OpenDirectoryTable(table_file, dosfs::Sharing::DenyReadWrite, &why);
  if (!table) {
    if (table_file.format == DirectoryTableFormat::kDirsJson)
      log.Log("ERR: Could not read %s: %s", table_file.path.c_str(), why.c_str());
    log.Log("ERROR: Could not open %s for reading!", table_file.path.c_str());
    return 0;
  }
  // The guard is asked first: a refused name is not created, and ends in the same error as a
  // failed create.
  auto inc = guard.RefusedOutput(file_name, true) ? nullptr : TextFile::Create(file_name);
  if (!inc) {
    log.Log("ERROR: Could not open INC for writing!");
    return 0;
  }
  DirectoryRec d;
  for (uint32_t i = 0; i < table->Count(); ++i) {
    // A record that can't be read is skipped and the rest still go out, so the file can have fewer
    // lines than Count.
    if (!table->Record(i, &d)) continue;
    inc->Put(d.filename);
    inc->Put("\n");
  }
  if (!inc->Commit()) {
    log.Log("ERR: Error writing %s!", file_name.c_str());
    return 0;
  }
  return 1;
}

// Changes only a to z, whatever the locale; bytes above 127 stay as they are.
std::string UpperName(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// `directories` must already be upper-cased, or nothing matches. Repeated lines collapse into one
// name.
std::unordered_set<std::string> LoadInclusion(TextLineReader& reader, const std::unordered_set<std::string>& directories) {
  std::unordered_set<std::string> names;
  std::string piece;
  while (reader.Next(&piece)) {
    std::string name = UpperName(StripNewline(CString(piece)));
    if (directories.count(name)) names.insert(name);
  }
  return names;
}
