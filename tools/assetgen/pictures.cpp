// PLACEHOLDER
#include "generator.h"
void write_pictures(const std::string&) {}
