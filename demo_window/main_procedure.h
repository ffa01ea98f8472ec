// The demo's entry procedure.
#pragma once

// Creates the window "testing layout" with its tree of layouts, runs it until
// it is closed, and returns.
void MAIN();
