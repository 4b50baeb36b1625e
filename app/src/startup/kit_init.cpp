#include "startup/kit_init.hpp"

#include "component/init.hpp"

namespace quorvel {

void init_widget_kit(platform::App& app) { component::init(app); }

// The kit's start-up creates its globals only when absent and binds its key
// tables again, so after every binding was removed it rebinds exactly its tables.
void rebind_kit_key_tables(platform::App& app) { component::init(app); }

}  // namespace quorvel
