// The board's configuration read with the lister's sharing mode and retries.
#include "lister/config_dat.h"

#include <optional>

#include "common/config_dat.h"
#include "common/config_json.h"
#include "common/existence.h"
#include "platform/in_file.h"

// *file_name is set before anything can fail, so the caller can name the file after a 0 too.
// *syscfg is overwritten only after a successful load.
uint8_t ReadConfigDat(RunLog& log, ConfigRec* syscfg, std::string* file_name) {
  *file_name = BoardConfigFile();
  if (!FileExist(log, *file_name)) {
    log.Log("Could not find CONFIG.DAT -- please run from main BBS directory!");
    return 0;
  }
  std::string why;
  std::optional<ConfigRec> read = LoadBoardConfig(*file_name, dosfs::Sharing::DenyReadWrite, 3, &why);
  if (!read) {
    // A CONFIG.DAT that fails to load returns 0 without a log line here.
    if (IsConfigJson(*file_name)) log.Log("ERR: Could not read %s: %s", file_name->c_str(), why.c_str());
    return 0;
  }
  *syscfg = std::move(*read);
  return 1;
}
