// The wait that ends the points and records screens.
#pragma once

// Returns once Enter has been pressed and let go again. Waiting for the
// release keeps the press that ends one screen from also acting on the next
// reader of the held key (the name entry, the menu). Polls without sleeping.
void wait_for_enter();
