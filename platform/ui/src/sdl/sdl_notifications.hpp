#pragma once

#include "platform/services.hpp"

namespace platform {

// The SDL backend posts nothing to the desktop's notification centre, so
// there is nothing to remove and no response ever arrives; the handler is
// kept only so that installing one is the same call on every backend.
class NoSystemNotifications final : public SystemNotifications {
public:
    void remove_delivered(const std::string&) override {}
    void activate_application() override {}
    void set_response_handler(ResponseHandler handler) override { handler_ = std::move(handler); }

private:
    ResponseHandler handler_;
};

}  // namespace platform
