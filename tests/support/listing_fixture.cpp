// The demo listing's events, with what the lists must show for each.
#include "tests/support/listing_fixture.h"

#include "tests/support/e2e.h"

namespace fixture {
namespace {

// Pairs the event as the lister would send it, in CP437 with colour codes, with the UTF-8 text
// expected in the lists. The existence, size and GIF fields keep their defaults, so each caller
// sets the ones its case needs.
File MakeFile(const char* stored, uint32_t bytes, const char* description, const char* shown_name,
              const char* shown_description) {
  File f;
  f.event.filename = stored;
  f.event.numbytes = bytes;
  f.event.description = description;
  f.event.upby = "THE SYSOP #1";
  f.event.numdloads = 7;
  f.event.daten = 1696118400;  // 2023-10-01 00:00 UTC
  f.name = shown_name;
  f.description = shown_description;
  return f;
}

}  // namespace

Listing DemoListing() {
  Listing l;
  l.header.systemname = "Caf\x82 Terminus BBS";  // 82h: e acute
  l.header.systemphone = "555-867-5309";
  l.header.sysopname = "Ren\x82 the SysOp";
  l.header.generated = e2e::kClock;
  l.header.long_form = true;
  l.header.program = "Vantrix v2.10";

  Directory utils;
  // The literal is split after \xAE because D is a hex digit and would be taken into the escape.
  // The splits after \x03 below, before digits, are there for the same reason.
  utils.event = ListedDirectory{"Sysop's Utilities \xAE" "DOS\xAF", "SYSOP", "C:\\WWIV\\DLOADS\\SYSOP\\", false, 3};
  utils.name = "Sysop's Utilities «DOS»";
  {
    File f = MakeFile("PKZ204G .EXE", 202574, "\x03" "5PKZIP\x03" "1 2.04g, the \x03" "nstandard\x03" "0 archiver",
                      "PKZ204G.EXE", "PKZIP 2.04g, the standard archiver");
    // The empty second entry is a blank line within the text, and the last three draw a CP437
    // double-line box around ZIP, so both spacing and bytes above 80h are exercised.
    f.event.extended = {"Compresses files the way everybody does.", "", "  \xC9\xCD\xCD\xCD\xBB", "  \xBAZIP\xBA",
                        "  \xC8\xCD\xCD\xCD\xBC"};
    f.event.upby = "PHIL KATZ #12";
    f.event.numdloads = 1234;
    f.event.daten = 1262304000;  // 2010-01-01
    f.event.existence_checked = true;
    f.event.size_checked = true;
    f.event.real_size = 202574;
    utils.files.push_back(f);
  }
  {
    File f = MakeFile("<&\">    .TXT", 4321, "Tom & Jerry <b>\"cartoon\"</b> notes", "<&\">.TXT",
                      "Tom & Jerry <b>\"cartoon\"</b> notes");
    f.event.existence_checked = true;
    f.event.missing = true;
    f.event.size_checked = true;  // not on disk: no real size
    utils.files.push_back(f);
  }
  {
    // The closing 01h is a control code in ASCII but a face in CP437, so the expected text has ☺
    // there.
    File f = MakeFile("README  .   ", 1500, "Caf\x82 menu \xAE" "read me\xAF \x01", "README",
                      "Café menu «read me» ☺");
    f.event.existence_checked = true;
    f.event.size_checked = true;
    f.event.real_size = 2048;  // the disk says otherwise
    utils.files.push_back(f);
  }
  l.directories.push_back(utils);

  Directory pics;
  pics.event = ListedDirectory{"Pictures", "PICS", "C:\\WWIV\\DLOADS\\PICS\\", false, 2};
  pics.name = "Pictures";
  {
    File f = MakeFile("SUNSET  .GIF", 90000, "A sunset over the bay", "SUNSET.GIF", "A sunset over the bay");
    f.event.gif_checked = true;
    f.event.gif = "(640x480 -- 256 colors)";
    pics.files.push_back(f);
  }
  {
    File f = MakeFile("LOGO    .GIF", 2048, "\x03" "oBoard logo", "LOGO.GIF", "Board logo");
    f.event.gif_checked = true;  // its header could not be read: no note
    pics.files.push_back(f);
  }
  l.directories.push_back(pics);

  Directory cd;
  cd.event = ListedDirectory{"Shareware CD-ROM", "CDROM1", "E:\\SHARE\\", true, 5};
  cd.name = "Shareware CD-ROM";
  {
    File f = MakeFile("DOOM1_9 .ZIP", 2400000, "\x03" "4DOOM\x03" "7 v1.9 shareware", "DOOM1_9.ZIP",
                      "DOOM v1.9 shareware");
    f.event.gif_checked = true;
    cd.files.push_back(f);
  }
  l.directories.push_back(cd);

  // No files are added, so this directory's event is followed directly by the totals.
  Directory uploads;
  uploads.event = ListedDirectory{"New Uploads", "UPLOADS", "C:\\WWIV\\DLOADS\\UPLOADS\\", false, 4};
  uploads.name = "New Uploads";
  l.directories.push_back(uploads);

  // As the report counts them: whole k of the size in use, missing files left out.
  for (const Directory& d : l.directories)
    for (const File& f : d.files) {
      // Counted before the missing test, so a missing file adds to the number of files but not to
      // the kilobytes. The listing comes to 6 files, one of them missing.
      ++l.totals.files;
      if (f.event.existence_checked && f.event.missing) continue;
      // The size found on disk wins over the stated one: README counts 2048 bytes, not 1500. Files
      // without a real size, such as the GIFs, fall back to numbytes.
      const uint64_t bytes = f.event.real_size ? *f.event.real_size : f.event.numbytes;
      // Each file is rounded down before adding, so the sum can be less than the total bytes
      // divided by 1024. Here it is 197 + 2 + 87 + 2 + 2343 = 2631k.
      l.totals.kilobytes += static_cast<uint32_t>(bytes >> 10);
    }
  return l;
}

// The order is part of what a sink is given: header first, each directory ahead of its own files,
// totals after the last file, and Finish last because its result is what the caller gets.
bool Feed(const Listing& l, ListingSink& sink) {
  sink.Header(l.header);
  for (const Directory& d : l.directories) {
    sink.Directory(d.event);
    for (const File& f : d.files) sink.File(f.event);
  }
  sink.Totals(l.totals);
  return sink.Finish();
}

}  // namespace fixture
