// UTF-16 text helpers shared by the core and both platform layers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// A POSIX name's bytes and back without loss: valid UTF-8 as its characters,
// every other byte b as the lone surrogate U+DC00 + b (U+DC80..U+DCFF), which
// no valid UTF-8 gives. Any other lone surrogate goes out as U+FFFD.
std::u16string NameBytesToUtf16(std::string_view bytes);
std::string Utf16ToNameBytes(std::u16string_view text);

// `text` with every lone surrogate as U+FFFD: what a text file or a screen
// may show of a name that was not valid text.
std::u16string WithoutLoneSurrogates(std::u16string_view text);
// `text` as a terminal may show it: lone surrogates as U+FFFD, and the
// controls that would move the cursor or start a sequence written out: "\r",
// "\n", "\t", "\x1b" for the others below U+0020 and DEL, "\u009b" for
// U+0080..U+009F.
std::u16string EscapedControls(std::u16string_view text);

// The code units of `text` as little-endian bytes, as the files hold them.
std::string Utf16LeBytes(std::u16string_view text);
// Little-endian bytes back to code units; a trailing odd byte is dropped.
std::u16string Utf16FromLeBytes(std::string_view bytes);

// Copies `text` into a buffer of `capacity` units, always terminated; a cut
// never splits a surrogate pair.
void CopyToBuffer(char16_t* buffer, std::size_t capacity, std::u16string_view text);

}  // namespace korvane
