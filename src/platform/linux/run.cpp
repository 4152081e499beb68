#include "platform/linux/run.h"

namespace zevra {

int run(int, char**) { return 0; }

}  // namespace zevra
