// make_template FOLDER LOG: the template Wine prefix that every test copies
// (prefix.h), made by the fixture test WinePrefixTemplate.
#include <cstdio>

#include "prefix.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER LOG\n", argv[0]);
        return 2;
    }
    if (wine::make_template(argv[1], argv[2])) return 0;
    std::fprintf(stderr, "cannot make the Wine prefix %s; see %s\n", argv[1], argv[2]);
    return 1;
}
