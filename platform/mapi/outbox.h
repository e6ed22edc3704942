// The outbox of the mail stand-in: one .eml file per message, written
// under a temporary name and renamed when complete, readable by its owner.
#pragma once
#include <filesystem>
#include <string>

namespace platform::mapi {

// The outbox folder from the settings (empty when not configured).
std::filesystem::path outbox_folder();
// Writes `message` as a new file; the path, or empty on failure.
std::filesystem::path drop_message(const std::string& message);

}  // namespace platform::mapi
