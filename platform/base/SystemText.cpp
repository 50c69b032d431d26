#include "platform/base/SystemText.h"

namespace {

constexpr unsigned char kPairFirst = 0x80;   // first of a pair: 0x80-0x87, the byte's high nibble - 8
constexpr unsigned char kPairSecond = 0x90;  // second: 0x90-0x9F, its low nibble

bool IsPairFirst(unsigned char c) { return c >= kPairFirst && c < kPairFirst + 8; }
bool IsPairSecond(unsigned char c) { return c >= kPairSecond && c < kPairSecond + 16; }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at Text[At], or 0 for a byte
// that begins none (overlong forms, surrogates and code points past
// U+10FFFF are ill-formed).
size_t SequenceLength(const std::string& Text, size_t At) {
  const auto byte = [&](size_t i) { return At + i < Text.size() ? static_cast<unsigned char>(Text[At + i]) : 0; };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The second byte's range depends on the lead; the later ones are plain
  // continuation bytes.
  unsigned char low = 0x80, high = 0xBF;
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (!IsContinuation(byte(i))) return 0;
  return length;
}

void AppendPair(std::string& Out, unsigned char Byte) {
  Out += char(kPairFirst + (Byte >> 4) - 8);
  Out += char(kPairSecond + (Byte & 0x0F));
}

}  // namespace

std::string ProgramText(const std::string& SystemBytes) {
  std::string text;
  text.reserve(SystemBytes.size());
  for (size_t i = 0; i < SystemBytes.size();) {
    const auto lead = static_cast<unsigned char>(SystemBytes[i]);
    const size_t length = SequenceLength(SystemBytes, i);
    if (length == 1) {
      text += char(lead);
      ++i;
      continue;
    }
    if (length == 2) {
      const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(SystemBytes[i + 1]) & 0x3Fu);
      if (code >= 0xA0 && code <= 0xFF) {
        text += char(code);
        i += 2;
        continue;
      }
    }
    // A character the 8-bit text cannot hold, or a byte of no character.
    const size_t kept = length == 0 ? 1 : length;
    for (size_t k = 0; k < kept; ++k) AppendPair(text, static_cast<unsigned char>(SystemBytes[i + k]));
    i += kept;
  }
  return text;
}

std::string SystemName(const std::string& Text) {
  std::string bytes;
  bytes.reserve(Text.size() + Text.size() / 4);
  for (size_t i = 0; i < Text.size(); ++i) {
    const auto c = static_cast<unsigned char>(Text[i]);
    if (c < 0x80) {
      bytes += char(c);
    } else if (IsPairFirst(c) && i + 1 < Text.size() && IsPairSecond(static_cast<unsigned char>(Text[i + 1]))) {
      const auto second = static_cast<unsigned char>(Text[++i]);
      bytes += char(((c - kPairFirst + 8) << 4) | (second - kPairSecond));
    } else {
      bytes += char(0xC0 | (c >> 6));
      bytes += char(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}
