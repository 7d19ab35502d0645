// Checking an HTML page: the conforming HTML5 parser of tests/support/html_check.py, and headless
// Chromium for its rendering.
#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace browser {

namespace fs = std::filesystem;

// A program found on PATH, empty when there is none.
std::string FindOnPath(const std::string& name);

// html_check.py on a page: strict (any HTML5 parse error fails it) or as a browser parses. Its
// standard output is the page's summary as JSON.
e2e::RunResult CheckHtml(const fs::path& page, bool strict = true);
// That summary; fails the test on a parse error (and is then null).
nlohmann::json PageSummary(const fs::path& page, bool strict = true);

// Headless Chromium on a page, in a new empty profile under `work`, with the extra arguments given
// (--screenshot=FILE, --dump-dom, --window-size=W,H); at most two minutes.
e2e::RunResult Chromium(const fs::path& work, const fs::path& page, const std::vector<std::string>& args);

// The width and height of a PNG file; false when it is not one.
bool PngSize(const fs::path& file, unsigned* width, unsigned* height);

}  // namespace browser
