// PLACEHOLDER: replaced by the balloon rules.
#include "play/balloon_field.h"
BITMAP* ballon[kBalloonSlots] = {};
SAMPLE* shot = nullptr;
SAMPLE* sucess = nullptr;
