/*
 * Moves whole byte strings between a File and memory, splitting each transfer into pieces of at
 * most 2^30 bytes so that every File::Read or File::Write call takes a 32-bit size. WriteText
 * encodes UTF-16LE first.
 */
#include "platform/whole_file.h"

#include <new>

#include "platform/text.h"

namespace korvane::platform {

bool ReadBytes(File& file, std::uint64_t size, std::string* bytes) {
  if (size > bytes->max_size()) return false;
  try {
    bytes->assign(static_cast<std::size_t>(size), '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::size_t done = 0;
  while (done < bytes->size()) {
    const std::size_t left = bytes->size() - done;
    // A 3 GiB size is read as three pieces of 1 GiB each.
    const std::uint32_t piece = left > (1u << 30) ? (1u << 30) : static_cast<std::uint32_t>(left);
    std::uint32_t got = 0;
    // A read that gets 0 bytes means the file ended early; the string is cut back to what arrived.
    if (!file.Read(&(*bytes)[done], piece, &got) || got == 0) {
      bytes->resize(done);
      return false;
    }
    done += got;
  }
  return true;
}

bool WriteBytes(File& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::uint32_t piece =
        bytes.size() > (1u << 30) ? (1u << 30) : static_cast<std::uint32_t>(bytes.size());
    if (!file.Write(bytes.data(), piece)) return false;
    bytes.remove_prefix(piece);
  }
  return true;
}

bool WriteText(File& file, std::u16string_view text) {
  try {
    return WriteBytes(file, Utf16LeBytes(text));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace korvane::platform
