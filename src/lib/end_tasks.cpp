/*
 * Cancels the flow slot first, then waits up to `grace` for the remaining tasks.
 */
#include "lib/end_tasks.h"

#include "lib/app.h"

namespace zevra {

bool end_tasks(App& app, std::chrono::steady_clock::duration grace) {
    app.flow.cancel();
    return app.tasks.wait_for_tasks(grace);
}

}  // namespace zevra
