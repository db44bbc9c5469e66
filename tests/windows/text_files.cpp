/*
 * Reads files in binary, so their line ends arrive untouched, and writes line feeds as CR LF.
 */
#include "text_files.h"

#include <fstream>
#include <sstream>

std::string file_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string with_crlf(const std::string& lf) {
    std::string crlf;
    for (char c : lf) {
        // Expects bare line feeds: "\r\n" would become "\r\r\n".
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}
