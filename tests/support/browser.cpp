// Running the HTML5 parser script and headless Chromium for the tests.
#include "tests/support/browser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace browser {

// Runs outside programs through e2e::Run, the HTML checker under python3 and headless Chromium,
// and reads the size of a PNG from its header. PageSummary builds on CheckHtml and parses what it
// printed; Chromium looks up both the browser and the timeout program that bounds its run with
// FindOnPath.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The last entry has no colon after it, so the end of the string closes it and start then passes
  // the size. Empty entries, as in "/a::/b", are skipped by the end > start test.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (end > start && access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate))
      return candidate.string();
    start = end + 1;
  }
  return "";
}

e2e::RunResult CheckHtml(const fs::path& page, bool strict) {
  e2e::RunOptions o;
  // Debian's own interpreter: html5lib is its package.
  o.binary = "/usr/bin/python3";
  o.args = {std::string(SOURCE_DIR) + "/tests/support/html_check.py"};
  if (!strict) o.args.push_back("--lenient");
  o.args.push_back(page.string());
  return e2e::Run(page.parent_path(), o);
}

nlohmann::json PageSummary(const fs::path& page, bool strict) {
  e2e::RunResult r = CheckHtml(page, strict);
  EXPECT_EQ(r.status, 0) << r.err;
  // EXPECT does not stop the function, and parse would throw on output that is not JSON.
  if (r.status != 0) return nlohmann::json();
  return nlohmann::json::parse(r.out);
}

e2e::RunResult Chromium(const fs::path& work, const fs::path& page, const std::vector<std::string>& args) {
  const std::string chromium = FindOnPath("chromium");
  if (chromium.empty()) {
    e2e::RunResult none;
    none.err = "chromium is not on PATH";
    return none;
  }
  const fs::path profile = work / "chromium-profile";
  fs::create_directories(profile);
  e2e::RunOptions o;
  o.binary = FindOnPath("timeout");
  // The first two are for the timeout program: the limit in seconds and the command to run.
  o.args = {"120", chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-dev-shm-usage", "--hide-scrollbars", "--force-device-scale-factor=1",
            "--user-data-dir=" + profile.string()};
  if (geteuid() == 0) o.args.push_back("--no-sandbox");  // its sandbox refuses to run as root
  o.args.insert(o.args.end(), args.begin(), args.end());
  o.args.push_back("file://" + fs::absolute(page).string());
  o.env["HOME"] = work.string();
  return e2e::Run(work, o);
}

bool PngSize(const fs::path& file, unsigned* width, unsigned* height) {
  const std::string png = e2e::ReadFile(file);
  // The signature, then the IHDR chunk: length, type, width and height big-endian.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return false;
  auto be32 = [&png](size_t at) {
    unsigned v = 0;
    // Without the cast a byte of 0x80 or more could be sign-extended and spoil the higher bits.
    // Bytes 00 00 03 20 give 3 * 256 + 32 = 800.
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  *width = be32(16);
  *height = be32(20);
  return true;
}

}  // namespace browser
