// CONFIG.DAT: any bytes, of any length, decode into the four fields the programs use, each the
// field's bytes up to its NUL or its width.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/wwiv.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ConfigRec c = DecodeConfigRec(bytes);
  // Only the first 5660 bytes belong to the record.
  std::string_view record = bytes.substr(0, kConfigRecSize);
  if (c.datadir != fuzz::RefText(record, 204, 81)) fuzz::Fail("datadir", c.datadir);
  if (c.systemname != fuzz::RefText(record, 772, 51)) fuzz::Fail("systemname", c.systemname);
  if (c.systemphone != fuzz::RefText(record, 823, 13)) fuzz::Fail("systemphone", c.systemphone);
  if (c.sysopname != fuzz::RefText(record, 836, 51)) fuzz::Fail("sysopname", c.sysopname);
  return 0;
}
