/*
 * Builds a ZIP archive in a memory buffer with libzip and returns its bytes. pack_parts opens an
 * archive over a growing buffer source, adds each part, closes the archive so that it is written,
 * and then has read_back copy the buffer out. Ownership moves between steps, so each failure path
 * releases just what is still held at that point.
 */
#include "drafting/docx_package.h"

#include <zip.h>

#include <memory>

namespace pelr::drafting {

namespace {

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

// The message text belongs to the error object, so it is taken before zip_error_fini releases it.
Error archive_error(zip_error_t* error) {
  Error result(PackError::kArchive, zip_error_strerror(error));
  zip_error_fini(error);
  return result;
}

// Ends the archive's life: zip_discard drops it without writing, so the caller must not touch
// `archive` afterwards.
Error archive_error(zip_t* archive) {
  Error result(PackError::kArchive, zip_strerror(archive));
  zip_discard(archive);
  return result;
}

// The whole content of a closed buffer source.
Result<std::string> read_back(zip_source_t* source) {
  if (zip_source_open(source) < 0) return std::unexpected(archive_error(zip_source_error(source)));
  std::string bytes;
  char chunk[65536];
  for (;;) {
    zip_int64_t got = zip_source_read(source, chunk, sizeof chunk);
    if (got < 0) {
      // Built before the close, so the message is that of the failed read.
      Error failed(PackError::kArchive, zip_error_strerror(zip_source_error(source)));
      zip_source_close(source);
      return std::unexpected(std::move(failed));
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  zip_source_close(source);
  return bytes;
}

}  // namespace

Result<std::string> pack_parts(const std::vector<PackagePart>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  SourceHandle buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) return std::unexpected(archive_error(&error));
  // The archive frees its source when it closes; keep ours to read it back.
  zip_source_keep(buffer.get());
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) {
    // A failed open does not take over the source, so the extra reference is dropped here and
    // SourceHandle drops the other.
    zip_source_free(buffer.get());  // the reference taken for the archive
    return std::unexpected(archive_error(&error));
  }
  zip_error_fini(&error);
  for (const PackagePart& part : parts) {
    // The part's bytes are the caller's and outlive zip_close.
    zip_source_t* entry = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
    if (!entry) return std::unexpected(archive_error(archive));
    // libzip wants a null-terminated name, which a string_view does not guarantee.
    std::string name(part.name);
    if (zip_file_add(archive, name.c_str(), entry, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive owns the entry only after a successful add; until then it must be freed here.
      zip_source_free(entry);
      return std::unexpected(archive_error(archive));
    }
  }
  // The archive is written here, and a failed close leaves it open, so it still has to be
  // discarded.
  if (zip_close(archive) < 0) return std::unexpected(archive_error(archive));
  return read_back(buffer.get());
}

}  // namespace pelr::drafting
