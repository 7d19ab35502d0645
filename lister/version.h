// The lister's name and version as its screens, log and report give it.
#pragma once

constexpr const char* kVersion = "Vantrix v2.10";
