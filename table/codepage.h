// The single-byte code page of table text: CP437 to UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace table {

// Appends the CP437 bytes [p, p + n) to out as UTF-8. Every byte maps to one
// character (0x00-0x7F as ASCII), so nothing is dropped.
void AppendCp437AsUtf8(const unsigned char* p, std::size_t n, std::string& out);

std::string Cp437ToUtf8(const unsigned char* p, std::size_t n);

}  // namespace table
