// Protected files: identities of the files a run reads, and the test of an output's name against them.
#include "common/protected_files.h"

#include "common/dirs_json.h"
#include "common/format.h"
#include "common/wwiv.h"
#include "platform/dos_paths.h"
#include "platform/in_file.h"

namespace {

// Collects the identities of files a run reads and tells whether an output name would reach one of
// them. Add and AddDataFolder fill the list; Find then compares by file identity, not spelling, so
// another path to the same file is recognised, and Refusal words the message from both names.
// Files in the data folder are matched by extension, without listing them one by one.
bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Only ASCII letters are folded; all other bytes must match exactly, whatever the locale.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
  }
  return true;
}

// Each directory record of a DIRS.DAT, read a block at a time.
template <typename Visit>
void EachDirectory(const std::string& dirs_dat, Visit visit) {
  auto f = dosfs::InFile::Open(dirs_dat, dosfs::Sharing::Compatibility);
  if (!f) return;
  constexpr size_t kBlockRecords = 512;
  std::string block(kBlockRecords * kDirectoryRecSize, '\0');
  // The division drops an incomplete record at the end of the file.
  const uint64_t count = f->Length() / kDirectoryRecSize;
  for (uint64_t first = 0; first < count; first += kBlockRecords) {
    size_t got = f->ReadAt(first * kDirectoryRecSize, block.data(), block.size());
    // The first test keeps a short read from decoding a partial record; the second stops at the
    // count taken at the start, even if the file has grown since.
    for (size_t i = 0; (i + 1) * kDirectoryRecSize <= got && first + i < count; ++i)
      visit(DecodeDirectoryRec(reinterpret_cast<const uint8_t*>(block.data()) + i * kDirectoryRecSize));
  }
}

}  // namespace

void ProtectedFiles::Add(std::string_view dos_path) {
  if (dos_path.empty()) return;
  if (std::optional<dosfs::FileIdentity> id = dosfs::Identify(dos_path))
    files_.push_back(Entry{std::string(dos_path), *id});
}

// Names are made by plain joining, so datadir must bring its own trailing separator.
void ProtectedFiles::AddDataFolder(std::string_view datadir) {
  datadir_ = std::string(datadir);
  const std::string dirs_dat = datadir_ + "DIRS.DAT";
  Add(dirs_dat);
  Add(datadir_ + kDirsJsonName);
  data_folder_ = dosfs::IdentifyFolder(datadir_);
  // A directory's name holding a folder separator puts its files outside the data folder.
  EachDirectory(dirs_dat, [&](const DirectoryRec& dir) {
    if (dir.filename.find_first_of("\\/") == std::string::npos) return;
    Add(datadir_ + dir.filename + ".DIR");
    Add(datadir_ + dir.filename + ".EXT");
  });
}

// The flag is set before reading, so even an empty result is kept and DIRS.DAT is read here once
// at most. Files created after that are not in the list.
const std::vector<ProtectedFiles::Entry>& ProtectedFiles::DataFiles() {
  if (data_files_read_) return data_files_;
  data_files_read_ = true;
  EachDirectory(datadir_ + "DIRS.DAT", [&](const DirectoryRec& dir) {
    for (const char* extension : {".DIR", ".EXT"}) {
      std::string name = datadir_ + dir.filename + extension;
      std::optional<dosfs::FileIdentity> id = dosfs::Identify(name);
      if (id && id->exists) data_files_.push_back(Entry{name, *id});
    }
  });
  return data_files_;
}

std::optional<std::string> ProtectedFiles::Find(std::string_view dos_path, std::string_view also) {
  std::optional<dosfs::FileIdentity> id = dosfs::Identify(dos_path);
  if (!id) return std::nullopt;  // it names no file: it cannot be created either
  for (const Entry& e : files_)
    if (id->SameFile(e.id)) return e.name;
  if (!also.empty()) {
    // Asked for list after list with the same name: a file that is there is looked up once.
    if (also != also_name_ || !also_id_ || !also_id_->exists) {
      // The identity of a file that was absent is not reused, because the file may have been
      // created since the last call.
      also_name_ = std::string(also);
      also_id_ = dosfs::Identify(also);
    }
    if (also_id_ && id->SameFile(*also_id_)) return also_name_;
  }
  // This needs no existing file and no record in DIRS.DAT: a new name with either extension in the
  // data folder is matched too.
  if (data_folder_ && id->InFolderOf(*data_folder_) && (EndsWith(id->name, ".DIR") || EndsWith(id->name, ".EXT")))
    return datadir_ + id->name;
  // Only a file with more than one link can also be a data file under another name or folder, so
  // the pass over DIRS.DAT is kept for that case.
  if (data_folder_ && id->exists && id->links > 1) {
    for (const Entry& e : DataFiles())
      if (id->SameFile(e.id)) return e.name;
  }
  return std::nullopt;
}

std::string ProtectedFiles::Refusal(std::string_view output, std::string_view found) {
  const std::string o(output), f(found);
  // When the names differ only in letter case, naming both would say the same thing twice;
  // otherwise the second name shows which file the output really is.
  if (SameText(output, found)) return Format("ERR: %s is read by the BBS or Vantrix -- not written over!", o.c_str());
  return Format("ERR: %s is %s, read by the BBS or Vantrix -- not written over!", o.c_str(), f.c_str());
}
