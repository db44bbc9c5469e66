// PLACEHOLDER
#include "generator.h"
void write_icons(const std::string&) {}
