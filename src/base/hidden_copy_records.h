#pragma once

// Notes kept in a folder of the program's own about the hidden copies
// replace_file puts beside a user's file, so that a copy a crash left behind
// can be found and removed at the next launch.
//
// replace_file gives the new file a short hidden name in the target's folder
// and at once renames it over the target. A kill between the two leaves the
// hidden name in the user's folder, where nothing else of the program ever
// looks. So before the name is given, a record of it goes to disk: one small
// file per copy in the records folder, written and synced (the folder too),
// that holds the hidden path and the identity of the file that is about to
// get it: its device, its inode and its birth time (an inode number is used
// again once its file is gone; the birth time tells the new file apart). The
// record goes once the rename is done.
//
// The sweep at launch removes a recorded hidden name only while it is still
// that same file: a regular file, not a link, of the recorded identity, under
// a name replace_file gives its temporaries (is_replace_file_temporary). On a
// file system that keeps no birth time, device and inode must do. Anything else standing there (a
// user's file made since, a name the rename already took) is left alone; the record goes either
// way. A record whose writer is still at work (another running copy of the program) is held locked
// by it and skipped.
//
// A record: "<device> <inode> <birth>\n<hidden path>", the birth time in
// nanoseconds since 1970 or "-" where the file system keeps none, the path to
// the end of the file, so any name the file system accepts fits. Records are 0600 files
// named "<random>.record"; the folder is made 0700 when missing.
//
// Thread-safe; blocks on the disk.

#include <expected>
#include <filesystem>
#include <string>

namespace pelr::base {

// One record, written and synced; removed by forget() or when the value goes.
// Move-only; one thread at a time.
class HiddenCopyRecord {
 public:
  HiddenCopyRecord(HiddenCopyRecord&& other) noexcept;
  HiddenCopyRecord& operator=(HiddenCopyRecord&& other) noexcept;
  HiddenCopyRecord(const HiddenCopyRecord&) = delete;
  HiddenCopyRecord& operator=(const HiddenCopyRecord&) = delete;
  ~HiddenCopyRecord() { forget(); }

  // Removes the record (without waiting for the disk: a record that comes
  // back after a power cut names a file that is gone or is no longer the
  // copy, and the sweep then only removes the record).
  void forget();

 private:
  friend std::expected<HiddenCopyRecord, int> record_hidden_copy(const std::filesystem::path&,
                                                                 const std::filesystem::path&, int);
  HiddenCopyRecord(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::filesystem::path path_;
  int fd_ = -1;  // holds the record's lock while the copy may exist
};

// Records that the file open as `fd` is about to be named `hidden` (an
// absolute path). On return the record is on the disk. Fails with the errno
// of the call that failed; nothing is left behind then.
std::expected<HiddenCopyRecord, int> record_hidden_copy(const std::filesystem::path& records,
                                                        const std::filesystem::path& hidden,
                                                        int fd);

// For the launch: removes every recorded hidden copy that is still the file
// recorded, then its record, leaving the records of writers at work. Never
// fails; what cannot be removed stays. A missing folder has nothing to sweep.
void sweep_hidden_copies(const std::filesystem::path& records);

}  // namespace pelr::base
