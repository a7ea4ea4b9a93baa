// Whole-file replacement: the bytes go to a temporary file beside the target, are flushed
// to disk and renamed over it, so a crash leaves the old file or the new one, never part
// of either.
#pragma once

#include <cstddef>
#include <filesystem>

namespace platform {

// False (with a warning traced under component) when any step fails; the target is then
// as it was and the temporary file is gone.
bool replaceFile(const std::filesystem::path& file, const void* data, std::size_t size,
                 const char* component);

// The name of the temporary file that replaceFile writes for `file` in this process.
std::filesystem::path replacementFile(const std::filesystem::path& file);

// Writes all the bytes to the open file (again after an interrupted write) and flushes them
// to disk; false when a write or the flush fails. The file stays open.
bool writeAllAndSync(int fd, const void* data, std::size_t size);

} // namespace platform
