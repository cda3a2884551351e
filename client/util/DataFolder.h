// Files the scripts name inside the writable data folder (saves, screenshots).
#pragma once

#include <optional>
#include <string>

namespace client {

// The absolute path of `name` inside the data folder; none, with one error line naming
// `what`, for a name that would leave it (empty, absolute, "..", a backslash, a NUL).
std::optional<std::string> DataFolderFile(const std::string& name, const std::string& what);

}  // namespace client
