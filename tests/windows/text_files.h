// Whole files as bytes, and text with Windows' line ends.
#pragma once

#include <string>

std::string file_bytes(const std::string& file);  // empty when it cannot be read
std::string with_crlf(const std::string& lf);     // every line feed as CR LF
