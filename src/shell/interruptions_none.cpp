// Windows and the browser send the program none of the POSIX stop signals,
// and the library answers the window's or the page's own requests: there is
// nothing to hold.
#include "shell/interruptions.h"

void note_ignored_interruptions() {}
void hold_interruptions_during_saves() {}
SaveInProgress::SaveInProgress() = default;
SaveInProgress::~SaveInProgress() = default;
