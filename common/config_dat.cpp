// The board configuration's load, CONFIG.DAT or config.json, with its retries while another node
// holds the file.
#include "common/config_dat.h"

#include <cerrno>
#include <memory>

#include "common/config_json.h"
#include "platform/clock.h"
#include "platform/in_file.h"

namespace {

// An open refused while another node holds the file is tried again, 10 ms apart.
std::unique_ptr<dosfs::InFile> OpenRetrying(const std::string& file, dosfs::Sharing sharing, int retries) {
  int error = 0;
  auto f = dosfs::InFile::Open(file, sharing, &error);
  for (int retry = 0; retry < retries && !f && error == EACCES; ++retry) {
    platform::PauseMs(10);
    f = dosfs::InFile::Open(file, sharing, &error);
  }
  return f;
}

}  // namespace

std::optional<ConfigRec> LoadConfigDat(dosfs::Sharing sharing, int retries) {
  auto f = OpenRetrying(kConfigDatName, sharing, retries);
  if (!f) return std::nullopt;
  return DecodeConfigRec(f->ReadAll(kConfigRecSize));
}

std::optional<ConfigRec> LoadBoardConfig(const std::string& file, dosfs::Sharing sharing, int retries,
                                         std::string* why) {
  auto f = OpenRetrying(file, sharing, retries);
  if (!f) {
    *why = "cannot be opened";
    return std::nullopt;
  }
  if (!IsConfigJson(file)) return DecodeConfigRec(f->ReadAll(kConfigRecSize));
  ConfigRec syscfg;
  if (!ReadConfigJson(*f, &syscfg, why)) return std::nullopt;
  return syscfg;
}
