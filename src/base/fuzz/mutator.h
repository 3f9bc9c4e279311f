#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

// Header-only: the fuzz driver is built as its own small library from
// driver.cpp alone, and the unit tests include this header directly.

namespace pelr::base::fuzz {

using Bytes = std::vector<std::uint8_t>;

// Tokens worth splicing into inputs, gathered from the seed corpus: words
// (letters, digits, "_", ":", "-"), quoted strings and short tags "<...>" of 2 to
// 32 bytes, each once, in order of first appearance, at most 1024 of them.
inline std::vector<Bytes> gather_dictionary(const std::vector<Bytes>& corpus) {
  constexpr std::size_t kMinToken = 2;
  constexpr std::size_t kMaxToken = 32;
  constexpr std::size_t kMaxTokens = 1024;
  std::vector<Bytes> tokens;
  std::set<Bytes> seen;
  auto add = [&](const std::uint8_t* begin, const std::uint8_t* end) {
    auto size = static_cast<std::size_t>(end - begin);
    if (size < kMinToken || size > kMaxToken || tokens.size() >= kMaxTokens) return;
    Bytes token(begin, end);
    if (seen.insert(token).second) tokens.push_back(std::move(token));
  };
  auto is_word = [](std::uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-';
  };
  for (const Bytes& input : corpus) {
    const std::uint8_t* data = input.data();
    std::size_t size = input.size();
    for (std::size_t i = 0; i < size;) {
      if (is_word(data[i])) {
        std::size_t end = i;
        while (end < size && is_word(data[end])) ++end;
        add(data + i, data + end);
        i = end;
        continue;
      }
      std::uint8_t close = data[i] == '"' ? '"' : data[i] == '<' ? '>' : 0;
      if (close != 0) {
        std::size_t limit = std::min(size, i + kMaxToken);
        for (std::size_t end = i + 1; end < limit; ++end) {
          if (data[end] == close) {
            add(data + i, data + end + 1);
            break;
          }
        }
      }
      ++i;
    }
  }
  return tokens;
}

// Makes new inputs from a seed corpus by random edits: bit flips, byte changes,
// insertions and deletions, copied chunks, interesting integers (binary and as
// text), dictionary tokens, and splices of two corpus entries. The same seed and
// corpus give the same sequence of inputs. Not thread-safe.
class Mutator {
 public:
  // Inputs grow to at most `max_size` bytes, or the size of their corpus entry if
  // that is larger.
  Mutator(std::uint64_t seed, std::vector<Bytes> corpus, std::size_t max_size)
      : random_(seed),
        corpus_(std::move(corpus)),
        dictionary_(gather_dictionary(corpus_)),
        max_size_(max_size) {
    if (corpus_.empty()) corpus_.emplace_back();
  }

  Bytes next() {
    Bytes input = corpus_[below(corpus_.size())];
    std::size_t limit = std::max(max_size_, input.size());
    std::size_t edits = 1 + below(4);
    for (std::size_t i = 0; i < edits; ++i) mutate(input);
    if (input.size() > limit) input.resize(limit);
    return input;
  }

  const std::vector<Bytes>& dictionary() const { return dictionary_; }

 private:
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

  void insert(Bytes& input, std::size_t at, const Bytes& bytes) {
    input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
  }

  void overwrite(Bytes& input, std::size_t at, const Bytes& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (at + i < input.size()) {
        input[at + i] = bytes[i];
      } else {
        input.push_back(bytes[i]);
      }
    }
  }

  Bytes interesting_integer() {
    static constexpr std::uint64_t kValues[] = {0,
                                                1,
                                                0x7f,
                                                0x80,
                                                0xff,
                                                0x100,
                                                0x7fff,
                                                0x8000,
                                                0xffff,
                                                0x10000,
                                                0x7fffffff,
                                                0x80000000,
                                                0xffffffff,
                                                0x100000000,
                                                0x7fffffffffffffff,
                                                0x8000000000000000,
                                                ~std::uint64_t{0}};
    std::uint64_t value = kValues[below(std::size(kValues))];
    std::size_t width = std::size_t{1} << below(4);  // 1, 2, 4 or 8 bytes
    bool big_endian = below(2) == 0;
    Bytes bytes(width);
    for (std::size_t i = 0; i < width; ++i) {
      std::size_t shift = 8 * (big_endian ? width - 1 - i : i);
      bytes[i] = static_cast<std::uint8_t>(value >> shift);
    }
    return bytes;
  }

  Bytes interesting_number_text() {
    static constexpr std::string_view kTexts[] = {"0",
                                                  "-0",
                                                  "-1",
                                                  "1e400",
                                                  "-1e400",
                                                  "4294967295",
                                                  "4294967296",
                                                  "9223372036854775807",
                                                  "9223372036854775808",
                                                  "18446744073709551615",
                                                  "18446744073709551616",
                                                  "1.5e-400",
                                                  "NaN",
                                                  "0.0000000000000000000001",
                                                  "00",
                                                  "1E+2"};
    std::string_view text = kTexts[below(std::size(kTexts))];
    return Bytes(text.begin(), text.end());
  }

  void mutate(Bytes& input) {
    std::size_t at = below(input.size() + 1);
    switch (below(11)) {
      case 0:  // flip one bit
        if (!input.empty()) input[below(input.size())] ^= std::uint8_t(1u << below(8));
        break;
      case 1:  // set one byte
        if (!input.empty()) input[below(input.size())] = static_cast<std::uint8_t>(random_());
        break;
      case 2: {  // insert random bytes
        Bytes bytes(1 + below(4));
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random_());
        insert(input, at, bytes);
        break;
      }
      case 3:  // delete a range
        if (at < input.size()) {
          std::size_t count = 1 + below(std::min<std::size_t>(16, input.size() - at));
          input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                      input.begin() + static_cast<std::ptrdiff_t>(at + count));
        }
        break;
      case 4:  // copy a chunk of the input elsewhere
        if (!input.empty()) {
          std::size_t from = below(input.size());
          std::size_t count = 1 + below(std::min<std::size_t>(32, input.size() - from));
          Bytes chunk(input.begin() + static_cast<std::ptrdiff_t>(from),
                      input.begin() + static_cast<std::ptrdiff_t>(from + count));
          insert(input, at, chunk);
        }
        break;
      case 5:
        overwrite(input, at, interesting_integer());
        break;
      case 6:
        insert(input, at, interesting_number_text());
        break;
      case 7:
        if (!dictionary_.empty()) insert(input, at, dictionary_[below(dictionary_.size())]);
        break;
      case 8:
        if (!dictionary_.empty()) overwrite(input, at, dictionary_[below(dictionary_.size())]);
        break;
      case 9: {  // splice: our head, then the tail of another entry
        const Bytes& other = corpus_[below(corpus_.size())];
        std::size_t from = below(other.size() + 1);
        input.resize(at);
        input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
      }
      default:  // repeat one byte a few times
        if (!input.empty()) {
          std::uint8_t byte = input[below(input.size())];
          insert(input, at, Bytes(1 + below(8), byte));
        }
        break;
    }
  }

  std::mt19937_64 random_;
  std::vector<Bytes> corpus_;
  std::vector<Bytes> dictionary_;
  std::size_t max_size_;
};

}  // namespace pelr::base::fuzz
