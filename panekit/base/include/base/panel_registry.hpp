#pragma once
// The dock's panel registry: callbacks stored under text keys. The kit only
// creates it empty; what a dock keeps under each key is the dock's business.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {
class App;
}

namespace base {

class PanelRegistry {
public:
    using Callback = std::function<void(platform::App&)>;

    // An empty registry.
    static PanelRegistry make() { return PanelRegistry(); }

    std::unordered_map<std::string, std::shared_ptr<const Callback>> panels;
};

}  // namespace base
