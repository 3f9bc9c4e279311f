/*
 * Checks that copying a text and making its memory present leave the bytes unchanged, and that
 * room in a string grows by doubling.
 */
#include "base/present_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace pelr::base {
namespace {

TEST(PresentCopy, CopiesEveryByteWhateverItsSize) {
  // The sizes include nothing, both sides of 1 MiB, and several MiB with an odd tail.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, (std::size_t{1} << 20) - 1,
                                 std::size_t{1} << 20, (std::size_t{5} << 20) + 3}) {
    SCOPED_TRACE(size);
    std::string text(size, '\0');
    // A pattern of 23 letters does not line up with power-of-two blocks, so a misplaced block
    // would show.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
    EXPECT_EQ(present_copy(text), text);
  }
}

TEST(PresentCopy, MakingARoomPresentKeepsWhatItHolds) {
  std::string room = "kept";
  room.reserve(std::size_t{3} << 20);
  // Covers the whole capacity, well past the four bytes in use.
  make_present(room.data(), room.capacity());
  EXPECT_EQ(room, "kept");
  room.append(std::size_t{3} << 20, 'x');
  EXPECT_EQ(room.size(), 4 + (std::size_t{3} << 20));
}

TEST(PresentCopy, RoomGrowsByDoublingAndKeepsTheText) {
  std::string text = "[";
  std::size_t grown = 0;
  std::size_t capacity = text.capacity();
  for (int i = 0; i < 5000; ++i) {
    make_room(text, 1000);
    EXPECT_GE(text.capacity(), text.size() + 1000);
    if (text.capacity() != capacity) {
      EXPECT_GE(text.capacity(), 2 * capacity);
      capacity = text.capacity();
      ++grown;
    }
    text.append(1000, static_cast<char>('a' + i % 26));
  }
  // From about 1000 bytes, 13 doublings pass five million.
  EXPECT_LE(grown, 20u);
  EXPECT_EQ(text.size(), 1 + 5000u * 1000);
  EXPECT_EQ(text[1 + 4999 * 1000], static_cast<char>('a' + 4999 % 26));
}

}  // namespace
}  // namespace pelr::base
