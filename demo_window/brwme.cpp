#include "demo_window/fillers.h"

// The browse leaf is not built yet: the leaf stays an empty panel.
void BRWME(layout::TLayout*, const std::string&) {}
