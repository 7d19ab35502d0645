// Installed paths on Linux: the running program is /proc/self/exe.
#include "platform/install_paths.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string InstalledDocFolder(const std::string& from_bin) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::string();
  fs::path docs = fs::weakly_canonical(self.parent_path() / from_bin, ec);
  if (ec || !fs::is_directory(docs, ec)) return std::string();
  return docs.string();
}

}  // namespace platform
