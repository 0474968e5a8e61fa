// Quorvane: start the platform, run the start-up, then the main loop, which ends only by quitting.
#include "kit/system.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

int main() {
    kit::init_platform();
    kit::enter_user_data_folder();
    quorvane::run_startup();
    quorvane::run_main_loop();
}
