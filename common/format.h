// The one checked formatting helper: printf formats from program text only, never from outside data.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Formats and cuts the result to `limit` characters, as a fixed buffer of limit + 1 bytes would.
std::string FormatCut(size_t limit, const char* format, ...) __attribute__((format(printf, 2, 3)));
