/*
 * Entries are compressed with the real libraries and laid out by hand as ZIP records. build_zip
 * makes one pass that grows two strings, local headers with their data in one and the central
 * directory in the other, then joins them and adds the end records. The put functions append
 * numbers in the little-endian order ZIP uses. Checksum and size are worked out from an entry's
 * content unless overridden, so header and data can be made to disagree.
 */
#pragma once

// Test-only: writes ZIP archives in memory, including damaged ones, so the
// reader can be tried on every shape a real or hostile writer produces.

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelr::documents::testing {

// Tests fill this both by position and by designated initializers, so the order of the fields
// matters: a new one belongs at the end.
struct ZipBuildEntry {
  std::string name;
  std::string content;
  // 0 stored, 8 deflate, 12 bzip2, 14 LZMA (with an end marker when flag bit 1
  // is set), 93 Zstandard, 95 XZ; any other number stores `content` as is.
  std::uint16_t method = 8;
  // Written to both headers as given. Setting bit 0 marks the entry as encrypted but leaves its
  // data unencrypted.
  std::uint16_t flags = 0;
  // Overrides of what the archive declares or holds.
  std::optional<std::string> data;
  // When unset, the checksum comes from `content`, even if `data` replaces the compressed bytes.
  std::optional<std::uint32_t> crc;
  // The uncompressed size. The compressed size has no override and is the true length of the data.
  std::optional<std::uint32_t> declared_size;
  // Spoils the signature of the local header alone; the central directory still lists the entry
  // and points to it.
  bool damage_local_header = false;
};

// Keeps the low 16 bits and drops the rest, low byte first: 0x1234 becomes 34 12.
inline void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
inline void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

inline std::string deflate_raw(std::string_view content) {
  z_stream stream{};
  // Negative window bits make zlib write bare deflate data, without the zlib header and trailer,
  // which is the form ZIP stores.
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound is asked for after the set-up because it depends on those settings. With that much
  // room a single deflate call with Z_FINISH completes the stream.
  std::string out(deflateBound(&stream, content.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::string zstd_compress(std::string_view content) {
  std::string out(ZSTD_compressBound(content.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), content.data(), content.size(), 3));
  return out;
}

inline std::string bzip2_compress(std::string_view content) {
  // Room for the worst case, since bzip2 can grow its input by about 1% plus 600 bytes: 5,000
  // bytes get 5,650.
  auto size = static_cast<unsigned>(content.size() + content.size() / 100 + 600);
  std::string out(size, '\0');
  // `size` goes in as the capacity and comes back as the number of bytes written.
  BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(content.data()),
                           static_cast<unsigned>(content.size()), 9, 0, 0);
  out.resize(size);
  return out;
}

// `out` followed by what `stream`, set up as an encoder, makes of `content`.
inline std::string encode_all(lzma_stream& stream, std::string_view content, std::string out) {
  stream.next_in = reinterpret_cast<const std::uint8_t*>(content.data());
  stream.avail_in = content.size();
  std::string chunk(64 * 1024, '\0');
  lzma_ret status = LZMA_OK;
  // LZMA_OK means there is more to come; the end of the stream, or an error, ends the loop. The
  // input is complete from the start, hence LZMA_FINISH on the first call.
  while (status == LZMA_OK) {
    stream.next_out = reinterpret_cast<std::uint8_t*>(chunk.data());
    stream.avail_out = chunk.size();
    status = lzma_code(&stream, LZMA_FINISH);
    // A chunk may be partly filled, so its unused tail is left out.
    out.append(chunk.data(), chunk.size() - stream.avail_out);
  }
  lzma_end(&stream);
  return out;
}

// ZIP's LZMA: version 9.20, the size of the properties (5) and the
// properties, then raw LZMA data, with an end marker when `end_marker`.
// `dictionary` overrides the dictionary size the header declares.
inline std::string lzma_compress(std::string_view content, bool end_marker,
                                 std::optional<std::uint32_t> dictionary = std::nullopt) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 1);
  // The LZMA1EXT filter is used because it lets the caller choose whether an end marker is
  // written.
  options.ext_flags = end_marker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  // Changes what the header says and not how the data is encoded, so a huge dictionary can be
  // declared without allocating it here.
  std::uint32_t declared = dictionary.value_or(options.dict_size);
  std::string header = {9, 20, 5, 0};
  // The three LZMA settings packed in one byte. With the usual lc 3, lp 0 and pb 2 this is (2 * 5
  // + 0) * 9 + 3 = 93.
  header += static_cast<char>((options.pb * 5 + options.lp) * 9 + options.lc);
  put32(header, declared);
  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_raw_encoder(&stream, filters);
  return encode_all(stream, content, std::move(header));
}

inline std::string xz_compress(std::string_view content) {
  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_easy_encoder(&stream, 1, LZMA_CHECK_CRC64);
  return encode_all(stream, content, "");
}

inline std::uint32_t crc_of(std::string_view content) {
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
}

// An archive of `entries`; with `zip64` the end records are written in their
// ZIP64 form too (as some writers always do).
inline std::string build_zip(const std::vector<ZipBuildEntry>& entries, bool zip64 = false) {
  std::string out;
  std::string central;
  for (const ZipBuildEntry& e : entries) {
    std::string data = e.data           ? *e.data
                       : e.method == 8  ? deflate_raw(e.content)
                       : e.method == 12 ? bzip2_compress(e.content)
                       : e.method == 14 ? lzma_compress(e.content, (e.flags & 0x0002) != 0)
                       : e.method == 93 ? zstd_compress(e.content)
                       : e.method == 95 ? xz_compress(e.content)
                                        : e.content;
    std::uint32_t crc = e.crc ? *e.crc : crc_of(e.content);
    std::uint32_t size =
        e.declared_size ? *e.declared_size : static_cast<std::uint32_t>(e.content.size());
    // Taken before the local header is appended, so it is where that header starts; the central
    // entry stores it below.
    auto offset = static_cast<std::uint32_t>(out.size());
    put32(out, e.damage_local_header ? 0x01020304 : 0x04034b50);
    put16(out, 20);
    put16(out, e.flags);
    put16(out, e.method);
    // Modification time and date, left at zero.
    put32(out, 0);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(data.size()));
    put32(out, size);
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);
    out += e.name;
    out += data;

    put32(central, 0x02014b50);
    put16(central, 20);
    put16(central, 20);
    put16(central, e.flags);
    put16(central, e.method);
    put32(central, 0);
    put32(central, crc);
    put32(central, static_cast<std::uint32_t>(data.size()));
    put32(central, size);
    // Name length, then zeros for the extra field, comment, disk number and attributes. The fixed
    // part of a central entry comes to 46 bytes.
    put16(central, static_cast<std::uint32_t>(e.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central += e.name;
  }
  auto central_offset = static_cast<std::uint64_t>(out.size());
  out += central;
  if (zip64) {
    auto record_offset = static_cast<std::uint64_t>(out.size());
    put32(out, 0x06064b50);
    // The size of the rest of this record, without the signature and this field: 56 - 12 = 44.
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, entries.size());
    put64(out, entries.size());
    put64(out, central.size());
    put64(out, central_offset);
    put32(out, 0x07064b50);
    put32(out, 0);
    // The locator tells a reader where the ZIP64 record starts, as that cannot be derived from the
    // plain end record.
    put64(out, record_offset);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // All ones in a count, size or offset sends the reader to the ZIP64 record for the real value.
  put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(central.size()));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(central_offset));
  // No archive comment, so the end record is exactly the last 22 bytes. Tests that patch archives
  // count back from there.
  put16(out, 0);
  return out;
}

// A DOCX package around the given parts (absent parts are left out).
inline std::string build_docx(std::string_view document_xml,
                              std::optional<std::string_view> numbering_xml = std::nullopt,
                              std::optional<std::string_view> styles_xml = std::nullopt) {
  std::vector<ZipBuildEntry> entries = {
      {"[Content_Types].xml", "<Types/>"},
      {"word/document.xml", std::string(document_xml)},
  };
  // An empty view still adds the part, with no content; leaving it out takes nullopt.
  if (numbering_xml) entries.push_back({"word/numbering.xml", std::string(*numbering_xml)});
  if (styles_xml) entries.push_back({"word/styles.xml", std::string(*styles_xml)});
  return build_zip(entries);
}

}  // namespace pelr::documents::testing
