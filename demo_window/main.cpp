// The program's start-up: the toolkit (given the program's name only), the
// error handler, MAIN once, the end-of-program actions, exit code 0.
#include "controls/error_handler.h"
#include "demo_window/main_procedure.h"
#include "kit/core/error.h"
#include "kit/qt/app.h"

int main(int argc, char** argv) {
    kit::qt::Application app(argc > 0 ? argv[0] : nullptr);
    kit::controls::InstallErrorHandler();
    MAIN();
    kit::RunProgramEndActions();
    return 0;
}
