#pragma once

// `present_copy(text)`: a copy of `text` whose memory is made present in one
// call before the bytes go in. A block of megabytes comes fresh from the
// system, and filling it otherwise takes a page fault every 4 KiB: on a
// virtual machine four times the copy itself (a listing of 19 MB, 16 ms
// against 4). Small texts are copied as they are; where the system cannot
// make the pages present ahead (a kernel older than 5.14) the copy faults
// them in as before.

#include <string>
#include <string_view>

namespace pelr::base {

std::string present_copy(std::string_view text);

// Makes the `bytes` from `data` on present, as above; for a block about to be
// filled (a reserved string's room).
void make_present(char* data, std::size_t bytes);

// Makes room in `text` for `more` bytes: a text that must grow doubles at
// least, into a block made present, so a text of megabytes built piece by
// piece fills no fresh page one fault at a time.
void make_room(std::string& text, std::size_t more);

}  // namespace pelr::base
