// CONFIG.DAT read with the lister's sharing mode and retries.
#include "lister/config_dat.h"

#include <optional>

#include "common/config_dat.h"
#include "common/existence.h"
#include "platform/in_file.h"

uint8_t ReadConfigDat(RunLog& log, ConfigRec* syscfg) {
  if (!FileExist(log, kConfigDatName)) {
    log.Log("Could not find CONFIG.DAT -- please run from main BBS directory!");
    return 0;
  }
  std::optional<ConfigRec> read = LoadConfigDat(dosfs::Sharing::DenyReadWrite, 3);
  if (!read) return 0;
  *syscfg = std::move(*read);
  return 1;
}
