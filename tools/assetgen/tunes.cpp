// PLACEHOLDER
#include "generator.h"
void write_tunes(const std::string&) {}
