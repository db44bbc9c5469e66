// Gravis Ultrasound patches as Allegro's synthesiser reads them (src/digmid.c):
// which of a patch's samples a note sounds, and the patch cut down to some of
// its samples.
#pragma once

#include <bitset>
#include <string>
#include <vector>

namespace instruments {

// The samples that digmid_key_on sounds for any of `notes` (MIDI note
// numbers), by their place in the patch. Throws on bytes that are not a
// patch Allegro reads whole.
std::vector<bool> samples_played(const std::string& patch, const std::bitset<128>& notes);

// The patch with only the samples marked in `keep` (one at least), in their
// order, and its counts and sizes told so. Any note that sounded kept
// samples alone sounds the same ones in it.
std::string patch_with(const std::string& patch, const std::vector<bool>& keep);

}  // namespace instruments
