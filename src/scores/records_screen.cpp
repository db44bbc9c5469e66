// PLACEHOLDER: replaced by the records screen.
#include "scores/records_screen.h"
void Show_Recordes(int, bool) {}
