#include "host/byte_array_json.h"

#include <array>
#include <cstring>

namespace pelr::host {

namespace {

// "0," to "255,": each byte's digits with the separator that follows it.
struct ByteTexts {
  std::array<std::array<char, 4>, 256> text{};
  std::array<unsigned char, 256> length{};

  constexpr ByteTexts() {
    for (unsigned value = 0; value < 256; ++value) {
      unsigned char n = 0;
      if (value >= 100) text[value][n++] = static_cast<char>('0' + value / 100);
      if (value >= 10) text[value][n++] = static_cast<char>('0' + value / 10 % 10);
      text[value][n++] = static_cast<char>('0' + value % 10);
      text[value][n++] = ',';
      length[value] = n;
    }
  }
};

constexpr ByteTexts kByteTexts;

}  // namespace

std::string byte_array_json(std::string_view bytes) {
  // At most "255," per byte, and the brackets.
  std::string json(2 + bytes.size() * 4, '\0');
  char* out = json.data();
  *out++ = '[';
  for (char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    std::memcpy(out, kByteTexts.text[value].data(), 4);
    out += kByteTexts.length[value];
  }
  if (!bytes.empty()) --out;  // over the last separator
  *out++ = ']';
  json.resize(static_cast<std::size_t>(out - json.data()));
  return json;
}

}  // namespace pelr::host
