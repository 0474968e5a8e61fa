// On Linux the launcher chooses the game's working directory (scripts/run.sh enters the data folder).
#include "kit/system.h"

namespace kit {

bool enter_user_data_folder() { return true; }

}  // namespace kit
