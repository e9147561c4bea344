// What the converter reads from a HEIF file's boxes itself, where libheif
// would only tell once a picture is decoded: whether its codec is
// monochrome, whether an item's data is empty, and the size a grid puts
// its tiles into. The bytes are untrusted: anything out of bounds counts
// as absent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// True when the file's codec configurations (hvcC, av1C) are all monochrome
// (4:0:0): the picture, its tiles, its alpha plane and thumbnails alike. A
// grey picture with a colour thumbnail counts as colour, which costs only
// the grey output.
bool HeifCodecIsMonochrome(const std::uint8_t* data, std::size_t size);

// True when the item locations (iloc) give an extent of length 0 or an item
// without any extent, which libheif reads as no data at all (and whose AV1
// path then keeps what it made for it), or cannot be read whole.
bool HeifHasEmptyExtent(const std::uint8_t* data, std::size_t size);

// True when the file has more than one top-level meta box. A file has one;
// libheif reads its items from one of them, and the checks here from the
// first, so with several they could disagree on what gets decoded.
bool HeifHasSeveralMetaBoxes(const std::uint8_t* data, std::size_t size);

// The output size a primary image of type `grid` declares in its own data,
// which libheif allocates whatever the image's `ispe` says. False when the
// primary image is no grid or its description cannot be read.
bool HeifGridSize(const std::uint8_t* data, std::size_t size, std::uint32_t* width, std::uint32_t* height);

// The longest side any item declares (each `ispe` property), 0 when none
// can be read.
std::uint32_t HeifLongestDeclaredSide(const std::uint8_t* data, std::size_t size);

}  // namespace korvane
