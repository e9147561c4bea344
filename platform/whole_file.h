// Byte strings read from and written to an open file whole, in pieces a
// 32-bit call can take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace korvane::platform {

// Reads `size` bytes from the current position into `*bytes`. False when the
// memory cannot be had or the file ends early.
bool ReadBytes(File& file, std::uint64_t size, std::string* bytes);
// Writes all of `bytes`.
bool WriteBytes(File& file, std::string_view bytes);
// Writes the UTF-16LE bytes of `text`.
bool WriteText(File& file, std::u16string_view text);

}  // namespace korvane::platform
