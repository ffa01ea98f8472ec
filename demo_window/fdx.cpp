#include "demo_window/fillers.h"

// The folder leaf is not built yet: the leaf stays an empty panel.
void FDX(layout::TLayout*) {}
