// PLACEHOLDER
#include "generator.h"
void write_high_scores(const std::string&) {}
