// The CONFIG.DAT load, with its retries while another node holds the file.
#include "common/config_dat.h"

#include <cerrno>

#include "platform/clock.h"
#include "platform/in_file.h"

std::optional<ConfigRec> LoadConfigDat(dosfs::Sharing sharing, int retries) {
  int error = 0;
  auto f = dosfs::InFile::Open(kConfigDatName, sharing, &error);
  for (int retry = 0; retry < retries && !f && error == EACCES; ++retry) {
    platform::PauseMs(10);
    f = dosfs::InFile::Open(kConfigDatName, sharing, &error);
  }
  if (!f) return std::nullopt;
  return DecodeConfigRec(f->ReadAll(kConfigRecSize));
}
