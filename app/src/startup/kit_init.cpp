#include "startup/kit_init.hpp"

#include "base/init.hpp"
#include "component/theme/theme.hpp"

namespace quorvel {

void init_widget_kit(platform::App& app) {
    base::init(app);
    theme::init(app);
}

// The base layer's start-up installs theme and shared state only when absent
// and adds its bindings again, so running it again rebinds exactly its tables.
void rebind_kit_key_tables(platform::App& app) { base::init(app); }

}  // namespace quorvel
