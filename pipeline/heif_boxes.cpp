#include "pipeline/heif_boxes.h"

#include <algorithm>

namespace korvane {
namespace {

// Reads big-endian numbers of 0 to 8 bytes; past the end it reads nothing
// and remembers so.
struct Reader {
  const std::uint8_t* at;
  const std::uint8_t* end;
  bool failed = false;

  std::uint64_t Number(unsigned bytes) {
    if (static_cast<std::size_t>(end - at) < bytes) {
      failed = true;
      at = end;
      return 0;
    }
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value = value << 8 | *at++;
    return value;
  }
};

struct Box {
  std::uint32_t type = 0;
  const std::uint8_t* body = nullptr;
  std::size_t size = 0;
};

// The box at `at` within [at, end), `at` moved past it; false at the end or
// on a box that does not fit.
bool ReadBox(const std::uint8_t*& at, const std::uint8_t* end, Box* box) {
  Reader r{at, end};
  std::uint64_t length = r.Number(4);
  box->type = static_cast<std::uint32_t>(r.Number(4));
  if (length == 1) length = r.Number(8);
  else if (length == 0) length = static_cast<std::uint64_t>(end - at);
  const std::size_t header = static_cast<std::size_t>(r.at - at);
  if (r.failed || length < header || length > static_cast<std::uint64_t>(end - at)) return false;
  box->body = r.at;
  box->size = static_cast<std::size_t>(length) - header;
  at += length;
  return true;
}

constexpr std::uint32_t FourCc(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
         std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

// The first child of `type` in [body, body + size).
bool FindChild(const std::uint8_t* body, std::size_t size, std::uint32_t type, Box* found) {
  const std::uint8_t* at = body;
  while (ReadBox(at, body + size, found))
    if (found->type == type) return true;
  return false;
}

// The top-level meta box's child of `type`; meta is a full box (version
// and flags first).
bool FindInMeta(const std::uint8_t* data, std::size_t size, std::uint32_t type, Box* found) {
  Box meta;
  return FindChild(data, size, FourCc("meta"), &meta) && meta.size >= 4 &&
         FindChild(meta.body + 4, meta.size - 4, type, found);
}

struct Extent {
  std::uint64_t item = 0;
  unsigned method = 0;  // 0: in the file, 1: in the idat box
  std::uint64_t offset = 0, length = 0;  // the base offset included
};

// Calls `use` with every extent of the item locations (iloc), in order; an
// item listed without any, with one at offset 0 of length 0. False when the
// box is there but cannot be read whole: a field size other than 0, 4 or 8,
// or a list that runs past the box.
template <typename Use>
bool ForEachExtent(const std::uint8_t* data, std::size_t size, Use use) {
  Box iloc;
  if (!FindInMeta(data, size, FourCc("iloc"), &iloc)) return true;
  Reader r{iloc.body, iloc.body + iloc.size};
  const unsigned version = static_cast<unsigned>(r.Number(4) >> 24);
  const unsigned sizes = static_cast<unsigned>(r.Number(2));
  const unsigned offsetSize = sizes >> 12, lengthSize = sizes >> 8 & 15, baseSize = sizes >> 4 & 15;
  const unsigned indexSize = version == 1 || version == 2 ? sizes & 15 : 0;
  const auto valid = [](unsigned bytes) { return bytes == 0 || bytes == 4 || bytes == 8; };
  if (version > 2 || !valid(offsetSize) || !valid(lengthSize) || !valid(baseSize) || !valid(indexSize)) return false;
  const std::uint64_t items = r.Number(version < 2 ? 2 : 4);
  for (std::uint64_t i = 0; i < items && !r.failed; ++i) {
    Extent e;
    e.item = r.Number(version < 2 ? 2 : 4);
    if (version >= 1) e.method = static_cast<unsigned>(r.Number(2) & 15);
    r.Number(2);  // data reference index
    const std::uint64_t base = r.Number(baseSize);
    const std::uint64_t extents = r.Number(2);
    if (extents == 0 && !r.failed) use(static_cast<const Extent&>(e));  // no data: as one extent of none
    for (std::uint64_t n = 0; n < extents && !r.failed; ++n) {
      r.Number(indexSize);
      e.offset = r.Number(offsetSize);
      e.length = r.Number(lengthSize);
      if (r.failed) return false;
      e.offset = e.offset > UINT64_MAX - base ? UINT64_MAX : e.offset + base;
      use(static_cast<const Extent&>(e));
    }
  }
  return !r.failed;
}

// The type of `item` in the item information (iinf), 0 when not found.
std::uint32_t ItemType(const Box& iinf, std::uint64_t item) {
  if (iinf.size < 4) return 0;
  const unsigned version = iinf.body[0];
  const std::size_t skip = 4 + (version == 0 ? 2 : 4);  // version, flags and the entry count
  if (iinf.size < skip) return 0;
  const std::uint8_t* at = iinf.body + skip;
  Box infe;
  while (ReadBox(at, iinf.body + iinf.size, &infe)) {
    if (infe.type != FourCc("infe") || infe.size < 4) continue;
    Reader r{infe.body, infe.body + infe.size};
    const unsigned infeVersion = static_cast<unsigned>(r.Number(4) >> 24);
    if (infeVersion < 2) continue;  // no item type before version 2
    const std::uint64_t id = r.Number(infeVersion == 2 ? 2 : 4);
    r.Number(2);  // protection index
    const std::uint32_t type = static_cast<std::uint32_t>(r.Number(4));
    if (!r.failed && id == item) return type;
  }
  return 0;
}

}  // namespace

bool HeifCodecIsMonochrome(const std::uint8_t* data, std::size_t size) {
  Box iprp, ipco;
  if (!FindInMeta(data, size, FourCc("iprp"), &iprp) || !FindChild(iprp.body, iprp.size, FourCc("ipco"), &ipco))
    return false;
  int configurations = 0;
  const std::uint8_t* at = ipco.body;
  Box property;
  while (ReadBox(at, ipco.body + ipco.size, &property)) {
    if (property.type == FourCc("hvcC")) {
      // chroma_format_idc in the low bits of byte 16; 0 is 4:0:0.
      if (property.size < 17 || (property.body[16] & 3) != 0) return false;
      ++configurations;
    } else if (property.type == FourCc("av1C")) {
      // byte 2: tier, high bit depth, twelve bit, then the monochrome flag.
      if (property.size < 3 || (property.body[2] & 0x10) == 0) return false;
      ++configurations;
    }
  }
  return configurations > 0;
}

bool HeifHasEmptyExtent(const std::uint8_t* data, std::size_t size) {
  bool empty = false;
  const bool read = ForEachExtent(data, size, [&](const Extent& e) { empty = empty || e.length == 0; });
  return empty || !read;
}

bool HeifHasSeveralMetaBoxes(const std::uint8_t* data, std::size_t size) {
  int metas = 0;
  const std::uint8_t* at = data;
  Box box;
  while (ReadBox(at, data + size, &box))
    if (box.type == FourCc("meta")) ++metas;
  return metas > 1;
}

bool HeifGridSize(const std::uint8_t* data, std::size_t size, std::uint32_t* width, std::uint32_t* height) {
  Box pitm, iinf;
  if (!FindInMeta(data, size, FourCc("pitm"), &pitm) || !FindInMeta(data, size, FourCc("iinf"), &iinf)) return false;
  Reader r{pitm.body, pitm.body + pitm.size};
  const std::uint64_t primary = r.Number(r.Number(4) >> 24 == 0 ? 2 : 4);
  if (r.failed || ItemType(iinf, primary) != FourCc("grid")) return false;

  // The grid's description: version, flags (bit 0: 32-bit sizes), rows and
  // columns less one, then the output size. Only its first extent is read.
  Box idat;
  const bool haveIdat = FindInMeta(data, size, FourCc("idat"), &idat);
  const std::uint8_t* grid = nullptr;
  std::uint64_t gridBytes = 0;
  ForEachExtent(data, size, [&](const Extent& e) {
    if (e.item != primary || grid != nullptr) return;
    const std::uint8_t* base = e.method == 0 ? data : e.method == 1 && haveIdat ? idat.body : nullptr;
    const std::uint64_t room = e.method == 0 ? size : haveIdat ? idat.size : 0;
    if (base == nullptr || e.offset > room || e.length > room - e.offset) return;
    grid = base + e.offset;
    gridBytes = e.length;
  });
  if (grid == nullptr || gridBytes < 4) return false;
  Reader g{grid + 4, grid + gridBytes};
  const unsigned sizeBytes = (grid[1] & 1) ? 4 : 2;
  *width = static_cast<std::uint32_t>(g.Number(sizeBytes));
  *height = static_cast<std::uint32_t>(g.Number(sizeBytes));
  return !g.failed;
}

std::uint32_t HeifLongestDeclaredSide(const std::uint8_t* data, std::size_t size) {
  Box iprp, ipco, property;
  if (!FindInMeta(data, size, FourCc("iprp"), &iprp) || !FindChild(iprp.body, iprp.size, FourCc("ipco"), &ipco))
    return 0;
  std::uint32_t longest = 0;
  const std::uint8_t* at = ipco.body;
  while (ReadBox(at, ipco.body + ipco.size, &property)) {
    if (property.type != FourCc("ispe")) continue;
    Reader r{property.body, property.body + property.size};
    r.Number(4);  // version and flags
    const auto width = static_cast<std::uint32_t>(r.Number(4)), height = static_cast<std::uint32_t>(r.Number(4));
    if (!r.failed) longest = std::max({longest, width, height});
  }
  return longest;
}

}  // namespace korvane
