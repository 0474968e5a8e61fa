// Quorvane: start the platform, run the start-up, then the main loop, which ends only by quitting.
#include <string_view>

#include "frontend/score_file.h"
#include "kit/system.h"
#include "shell/main_loop.h"
#include "shell/settings.h"
#include "shell/startup.h"

int main() {
    kit::init_platform();
    // Earlier versions kept these files in whatever the working directory was.
    const std::string_view own_files[] = {quorvane::score_file_name, quorvane::settings_file_name};
    kit::enter_user_data_folder(own_files);
    quorvane::run_startup();
    quorvane::run_main_loop();
}
