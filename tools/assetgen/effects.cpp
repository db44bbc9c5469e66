// PLACEHOLDER
#include "generator.h"
void write_effects(const std::string&) {}
