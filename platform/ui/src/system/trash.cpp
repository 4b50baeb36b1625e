/*
 * Moves a file to the trash through GIO and words any failure as a message that names the path.
 */
#include <gio/gio.h>

#include "platform/system_services.hpp"

namespace platform {

Result<void> move_to_trash(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    gboolean ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (ok) return {};
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return Error("Failed to move " + path + " to the trash: " + message);
}

}  // namespace platform

namespace platform {

// The result is turned round here: an empty optional means success and a value is the error text.
std::optional<std::string> GioTrash::move_to_trash(const std::string& path) {
    auto r = platform::move_to_trash(path);
    if (r) return std::nullopt;
    return r.error().message();
}

}  // namespace platform
