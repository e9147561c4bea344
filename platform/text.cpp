/*
 * Converts between UTF-16 and UTF-8 in two modes. In strict mode, lone surrogates and undecodable
 * bytes become U+FFFD. In name-bytes mode, an undecodable byte b becomes U+DC00+b and turns back
 * into b, so names that are not UTF-8 come back unchanged. Also replaces lone surrogates, escapes
 * control characters for display, packs UTF-16 as little-endian bytes and back, and copies text
 * into NUL-terminated buffers.
 */
#include "platform/text.h"

namespace korvane {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Example: U+00E9 gives 0xC3 (0xC0 | 0xE9 >> 6), then 0xA9 (0x80 | 0x29).
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// A lone surrogate becomes U+FFFD, or with `nameBytes` one of U+DC80..U+DCFF
// the byte it stands for.
std::string ToUtf8(std::u16string_view text, bool nameBytes) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Pairs are checked first
      // so a valid pair is never taken as two lone halves.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (nameBytes && c >= 0xDC80 && c < 0xDD00) {
      out += static_cast<char>(c - 0xDC00);
      continue;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// A byte that starts no valid sequence (a stray continuation, a cut or
// overlong sequence, an encoded surrogate, past U+10FFFF) becomes U+FFFD, or
// with `nameBytes` U+DC00 + the byte.
std::u16string FromUtf8(std::string_view text, bool nameBytes) {
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};  // shortest form's floor
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // Lead-byte classes: 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx start 1 to 4 bytes.
    // Continuation bytes and 0xF8..0xFF give -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + extra < text.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    // !ok is tested first, so kLeast is never indexed with -1. Example: C0 80 decodes to 0, which
    // is below 0x80, so it is refused as overlong.
    if (!ok || c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      out += nameBytes ? static_cast<char16_t>(0xDC00 + b) : u'\xFFFD';
      // Only the lead byte is consumed, so each later byte is judged again on its own. A cut E2 82
      // yields two replacements.
      ++i;
      continue;
    }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) { return ToUtf8(text, false); }
std::u16string Utf8ToUtf16(std::string_view text) { return FromUtf8(text, false); }
std::u16string NameBytesToUtf16(std::string_view bytes) { return FromUtf8(bytes, true); }
std::string Utf16ToNameBytes(std::u16string_view text) { return ToUtf8(text, true); }

std::u16string WithoutLoneSurrogates(std::u16string_view text) {
  std::u16string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsHighSurrogate(out[i]) && i + 1 < out.size() && IsLowSurrogate(out[i + 1])) ++i;
    else if (out[i] >= 0xD800 && out[i] < 0xE000) out[i] = u'\xFFFD';
  }
  return out;
}

std::u16string EscapedControls(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  out.reserve(text.size());
  // Lone surrogates are replaced first, so the output holds only well-formed UTF-16.
  for (char16_t c : WithoutLoneSurrogates(text)) {
    const bool c1 = c >= 0x80 && c < 0xA0;
    if (c == u'\r') {
      out += u"\\r";
    } else if (c == u'\n') {
      out += u"\\n";
    } else if (c == u'\t') {
      out += u"\\t";
    } else if (c < 0x20 || c == 0x7F || c1) {
      out += c1 ? u"\\u00" : u"\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Utf16LeBytes(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return bytes;
}

std::u16string Utf16FromLeBytes(std::string_view bytes) {
  // An odd final byte is dropped.
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return text;
}

void CopyToBuffer(char16_t* buffer, std::size_t capacity, std::u16string_view text) {
  if (capacity == 0) return;
  // capacity counts the terminator, so at most capacity - 1 units are copied.
  std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  // A truncated copy never ends on a high surrogate. Example: capacity 4 with "ab" plus a pair
  // would give n = 3, ending on the pair's first half, so only 2 units are copied.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
  text.copy(buffer, n);
  buffer[n] = u'\0';
}

}  // namespace korvane
