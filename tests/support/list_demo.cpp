// Writes the demo listing's HTML and JSON lists: list_demo [--repeat N] HTML-FILE JSON-FILE.
// --repeat lists each directory's files N times over (a large list). Exit status 0 when both were written,
// 1 when one could not be (the message on standard error), 2 on a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lister/html_list.h"
#include "lister/json_list.h"
#include "platform/file_layer.h"
#include "platform/out_file.h"
#include "platform/workers.h"
#include "tests/support/listing_fixture.h"

namespace {

bool WriteList(const char* kind, const char* path, const fixture::Listing& l, int repeat) {
  int err = 0;
  auto out = dosfs::OutFile::Create(path, &err);
  if (!out) {
    std::fprintf(stderr, "list_demo: cannot create the %s list %s: %s\n", kind, path, std::strerror(err));
    return false;
  }
  std::unique_ptr<ListingSink> sink;
  if (std::strcmp(kind, "HTML") == 0)
    sink = std::make_unique<HtmlListWriter>(std::move(out));
  else
    sink = std::make_unique<JsonListWriter>(std::move(out));
  sink->Header(l.header);
  for (const fixture::Directory& d : l.directories) {
    sink->Directory(d.event);
    for (int i = 0; i < repeat; ++i)
      for (const fixture::File& f : d.files) sink->File(f.event);
  }
  ListingTotals totals = l.totals;
  totals.files *= repeat;
  totals.kilobytes *= repeat;
  sink->Totals(totals);
  if (!sink->Finish()) {
    std::fprintf(stderr, "list_demo: error writing the %s list %s: %s\n", kind, path, std::strerror(sink->error()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 1;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--repeat") == 0) {
    repeat = std::atoi(argv[2]);
    first = 3;
  }
  if (argc - first != 2 || repeat < 1) {
    std::fprintf(stderr, "usage: list_demo [--repeat N] HTML-FILE JSON-FILE\n");
    return 2;
  }
  platform::Workers workers;
  dosfs::FileLayer files(workers);
  const fixture::Listing listing = fixture::DemoListing();
  bool html = WriteList("HTML", argv[first], listing, repeat);
  bool json = WriteList("JSON", argv[first + 1], listing, repeat);
  return html && json ? 0 : 1;
}
