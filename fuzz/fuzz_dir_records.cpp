// .DIR files: the input read as 144-byte UploadsRec records; every field decodes from its offset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/wwiv.h"
#include "fuzz/harness.h"

// Checks each field that DecodeUploadsRec returns against the same bytes read through the
// fuzz::Ref helpers at literal offsets, so a shifted field or wrong width is reported by name and
// record index.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  // Integer division leaves out a trailing partial record: 300 bytes give two records and the last
  // 12 are ignored.
  for (size_t k = 0; k < size / kUploadsRecSize; ++k) {
    std::string_view rec = file.substr(k * kUploadsRecSize, kUploadsRecSize);
    // The decoder gets a bare pointer without a length, so the loop bound must guarantee a whole
    // record behind it.
    const UploadsRec u = DecodeUploadsRec(reinterpret_cast<const uint8_t*>(rec.data()));
    const std::string at = "record " + std::to_string(k);
    // The offset and width pairs here and below leave no gaps: 0 + 13 starts the description, and
    // numbytes ends at 140 + 4 = 144.
    if (u.filename != fuzz::RefText(rec, 0, 13)) fuzz::Fail("filename", at);
    if (u.description != fuzz::RefText(rec, 13, 59)) fuzz::Fail("description", at);
    if (u.date != fuzz::RefText(rec, 72, 9)) fuzz::Fail("date", at);
    if (u.upby != fuzz::RefText(rec, 81, 46)) fuzz::Fail("upby", at);
    if (u.filetype != fuzz::RefUnsigned(rec, 127, 1)) fuzz::Fail("filetype", at);
    if (u.numdloads != fuzz::RefUnsigned(rec, 128, 2)) fuzz::Fail("numdloads", at);
    if (u.ownersys != fuzz::RefUnsigned(rec, 130, 2)) fuzz::Fail("ownersys", at);
    if (u.ownerusr != fuzz::RefUnsigned(rec, 132, 2)) fuzz::Fail("ownerusr", at);
    if (u.mask != fuzz::RefUnsigned(rec, 134, 2)) fuzz::Fail("mask", at);
    if (u.daten != fuzz::RefUnsigned(rec, 136, 4)) fuzz::Fail("daten", at);
    if (u.numbytes != fuzz::RefUnsigned(rec, 140, 4)) fuzz::Fail("numbytes", at);
  }
  return 0;
}
