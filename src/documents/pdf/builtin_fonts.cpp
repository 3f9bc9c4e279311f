// MuPDF finds its built-in fonts through the lookup functions defined here.
// The library's own lookup carries a table that names every font it was
// built with, so linking it pulls 40 MB of font data into the program: the
// Noto faces of a hundred scripts, Charis SIL and a 26 MB CJK face, none of
// which reading text or pictures ever draws. Defining the lookup ourselves
// keeps that table, and with it those fonts, out of the link; CMake makes the
// linker take this file before it reaches MuPDF's archive.
//
// Kept: the fourteen standard PDF fonts, under the family names and aliases
// MuPDF's own table gives them. A PDF that names a standard font without
// embedding it (groff's output, many forms, a substitute for an unembedded
// Arial or Times New Roman) is measured with these fonts, and the spaces and
// line breaks of its text come from those measures, so its text reads exactly
// as it did with the full table.
//
// In place of the CJK face: a stand-in of one empty glyph one em wide, made
// here. A PDF whose Chinese, Japanese or Korean font is not embedded still
// reads its characters from the PDF's own maps, and the stand-in gives each
// the full-width advance those scripts use, so the text comes out as it did;
// only a proportional character in such a font (Latin letters, half-width
// kana) may get a space the full face would not have given, or lose one.
// Without any font MuPDF dropped such text or read it as garbage.
//
// Every other lookup finds nothing, as in a MuPDF built without those fonts.
// Called by MuPDF from any thread that holds a context; the data is constant.

#include <mupdf/fitz.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#define PELR_BUILTIN_FONT(name)                                              \
  extern "C" const unsigned char _binary_resources_fonts_urw_##name##_start; \
  extern "C" const unsigned char _binary_resources_fonts_urw_##name##_end;
PELR_BUILTIN_FONT(NimbusMonoPS_Regular_cff)
PELR_BUILTIN_FONT(NimbusMonoPS_Italic_cff)
PELR_BUILTIN_FONT(NimbusMonoPS_Bold_cff)
PELR_BUILTIN_FONT(NimbusMonoPS_BoldItalic_cff)
PELR_BUILTIN_FONT(NimbusSans_Regular_cff)
PELR_BUILTIN_FONT(NimbusSans_Italic_cff)
PELR_BUILTIN_FONT(NimbusSans_Bold_cff)
PELR_BUILTIN_FONT(NimbusSans_BoldItalic_cff)
PELR_BUILTIN_FONT(NimbusRoman_Regular_cff)
PELR_BUILTIN_FONT(NimbusRoman_Italic_cff)
PELR_BUILTIN_FONT(NimbusRoman_Bold_cff)
PELR_BUILTIN_FONT(NimbusRoman_BoldItalic_cff)
PELR_BUILTIN_FONT(StandardSymbolsPS_cff)
PELR_BUILTIN_FONT(Dingbats_cff)
#undef PELR_BUILTIN_FONT

namespace {

constexpr int kBold = 1;
constexpr int kItalic = 2;

struct BuiltinFont {
  const char* family;
  int style;  // kBold and kItalic bits
  const unsigned char* start;
  const unsigned char* end;
};

#define PELR_FONT_DATA(name) \
  &_binary_resources_fonts_urw_##name##_start, &_binary_resources_fonts_urw_##name##_end

// MuPDF's own rows for these fonts, in its order (the first match wins).
constexpr BuiltinFont kFonts[] = {
    {"Courier", 0, PELR_FONT_DATA(NimbusMonoPS_Regular_cff)},
    {"Nimbus Mono", 0, PELR_FONT_DATA(NimbusMonoPS_Regular_cff)},
    {"Courier", kItalic, PELR_FONT_DATA(NimbusMonoPS_Italic_cff)},
    {"Nimbus Mono", kItalic, PELR_FONT_DATA(NimbusMonoPS_Italic_cff)},
    {"Courier", kBold, PELR_FONT_DATA(NimbusMonoPS_Bold_cff)},
    {"Nimbus Mono", kBold, PELR_FONT_DATA(NimbusMonoPS_Bold_cff)},
    {"Courier", kBold | kItalic, PELR_FONT_DATA(NimbusMonoPS_BoldItalic_cff)},
    {"Nimbus Mono", kBold | kItalic, PELR_FONT_DATA(NimbusMonoPS_BoldItalic_cff)},
    {"Helvetica", 0, PELR_FONT_DATA(NimbusSans_Regular_cff)},
    {"Arial", 0, PELR_FONT_DATA(NimbusSans_Regular_cff)},
    {"Nimbus Sans", 0, PELR_FONT_DATA(NimbusSans_Regular_cff)},
    {"Helvetica", kItalic, PELR_FONT_DATA(NimbusSans_Italic_cff)},
    {"Arial", kItalic, PELR_FONT_DATA(NimbusSans_Italic_cff)},
    {"Nimbus Sans", kItalic, PELR_FONT_DATA(NimbusSans_Italic_cff)},
    {"Helvetica", kBold, PELR_FONT_DATA(NimbusSans_Bold_cff)},
    {"Arial", kBold, PELR_FONT_DATA(NimbusSans_Bold_cff)},
    {"Nimbus Sans", kBold, PELR_FONT_DATA(NimbusSans_Bold_cff)},
    {"Helvetica", kBold | kItalic, PELR_FONT_DATA(NimbusSans_BoldItalic_cff)},
    {"Arial", kBold | kItalic, PELR_FONT_DATA(NimbusSans_BoldItalic_cff)},
    {"Nimbus Sans", kBold | kItalic, PELR_FONT_DATA(NimbusSans_BoldItalic_cff)},
    {"Times", 0, PELR_FONT_DATA(NimbusRoman_Regular_cff)},
    {"Times New Roman", 0, PELR_FONT_DATA(NimbusRoman_Regular_cff)},
    {"Nimbus Roman", 0, PELR_FONT_DATA(NimbusRoman_Regular_cff)},
    {"Times", kItalic, PELR_FONT_DATA(NimbusRoman_Italic_cff)},
    {"Times Roman", kItalic, PELR_FONT_DATA(NimbusRoman_Italic_cff)},
    {"Times New Roman", kItalic, PELR_FONT_DATA(NimbusRoman_Italic_cff)},
    {"Nimbus Roman", kItalic, PELR_FONT_DATA(NimbusRoman_Italic_cff)},
    {"Times", kBold, PELR_FONT_DATA(NimbusRoman_Bold_cff)},
    {"Times Roman", kBold, PELR_FONT_DATA(NimbusRoman_Bold_cff)},
    {"Times New Roman", kBold, PELR_FONT_DATA(NimbusRoman_Bold_cff)},
    {"Nimbus Roman", kBold, PELR_FONT_DATA(NimbusRoman_Bold_cff)},
    {"Times", kBold | kItalic, PELR_FONT_DATA(NimbusRoman_BoldItalic_cff)},
    {"Times Roman", kBold | kItalic, PELR_FONT_DATA(NimbusRoman_BoldItalic_cff)},
    {"Times New Roman", kBold | kItalic, PELR_FONT_DATA(NimbusRoman_BoldItalic_cff)},
    {"Nimbus Roman", kBold | kItalic, PELR_FONT_DATA(NimbusRoman_BoldItalic_cff)},
    {"Symbol", 0, PELR_FONT_DATA(StandardSymbolsPS_cff)},
    {"Standard Symbols PS", 0, PELR_FONT_DATA(StandardSymbolsPS_cff)},
    {"ZapfDingbats", 0, PELR_FONT_DATA(Dingbats_cff)},
    {"Dingbats", 0, PELR_FONT_DATA(Dingbats_cff)},
};
#undef PELR_FONT_DATA

const unsigned char* found(const BuiltinFont& font, int* size) {
  *size = static_cast<int>(font.end - font.start);
  return font.start;
}

const unsigned char* none(int* size) {
  if (size != nullptr) *size = 0;
  return nullptr;
}

// MuPDF's family match: names compared without regard to ASCII case.
const unsigned char* by_family(const char* family, int style, int* size) {
  for (const BuiltinFont& font : kFonts) {
    if (font.style == style && fz_strcasecmp(font.family, family) == 0) return found(font, size);
  }
  return none(size);
}

// The standard names, matched exactly as MuPDF does before it looks a family up.
struct StandardName {
  const char* name;
  const char* family;
  int style;
};

constexpr StandardName kStandardNames[] = {
    {"Courier", "Courier", 0},
    {"Courier-Oblique", "Courier", kItalic},
    {"Courier-Bold", "Courier", kBold},
    {"Courier-BoldOblique", "Courier", kBold | kItalic},
    {"Helvetica", "Helvetica", 0},
    {"Helvetica-Oblique", "Helvetica", kItalic},
    {"Helvetica-Bold", "Helvetica", kBold},
    {"Helvetica-BoldOblique", "Helvetica", kBold | kItalic},
    {"Times-Roman", "Times", 0},
    {"Times-Italic", "Times", kItalic},
    {"Times-Bold", "Times", kBold},
    {"Times-BoldItalic", "Times", kBold | kItalic},
    {"Symbol", "Symbol", 0},
    {"ZapfDingbats", "ZapfDingbats", 0},
};

// The CJK stand-in: a TrueType font with one glyph (.notdef, no outline)
// whose advance is the whole em, mapping no character (MuPDF maps the PDF's
// character ids to glyph 0 then). Its ascent and descent are a CJK face's.
class StandInFont {
 public:
  StandInFont() {
    constexpr std::int16_t kEm = 1000;
    constexpr std::int16_t kAscent = 880;
    constexpr std::int16_t kDescent = -120;
    Bytes head;
    head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0).u16(kEm);
    head.u32(0).u32(0).u32(0).u32(0);  // created, modified
    head.i16(0).i16(kDescent).i16(kEm).i16(kAscent);
    head.u16(0).u16(8).i16(2).i16(0).i16(0);  // style, smallest size, hints, short loca
    Bytes hhea;
    hhea.u32(0x00010000).i16(kAscent).i16(kDescent).i16(0).u16(kEm).i16(0).i16(kDescent);
    hhea.i16(kEm).i16(1).i16(0).i16(0);
    hhea.i16(0).i16(0).i16(0).i16(0).i16(0).u16(1);  // reserved, one metric
    Bytes maxp;
    maxp.u32(0x00010000).u16(1);                                            // one glyph
    for (int field = 0; field < 13; ++field) maxp.u16(field == 4 ? 2 : 0);  // two zones
    Bytes hmtx;
    hmtx.u16(kEm).i16(0);
    Bytes loca;
    loca.u16(0).u16(0);
    Bytes cmap;  // Windows Unicode, format 4 with only the closing segment
    cmap.u16(0).u16(1).u16(3).u16(1).u32(12);
    cmap.u16(4).u16(24).u16(0).u16(2).u16(2).u16(0).u16(0);
    cmap.u16(0xFFFF).u16(0).u16(0xFFFF).i16(1).u16(0);
    constexpr std::u16string_view kName = u"CJK stand-in";
    Bytes name;
    constexpr std::array<std::uint16_t, 3> kNameIds = {1, 4, 6};  // family, full, PostScript
    name.u16(0).u16(kNameIds.size()).u16(6 + 12 * kNameIds.size());
    for (std::size_t i = 0; i < kNameIds.size(); ++i) {
      name.u16(3).u16(1).u16(0x409).u16(kNameIds[i]);
      name.u16(2 * kName.size()).u16(2 * kName.size() * i);
    }
    for (std::size_t i = 0; i < kNameIds.size(); ++i) {
      for (char16_t c : kName) name.u16(c);
    }
    // The table directory, its tags in order.
    const std::array<std::pair<const char*, const Bytes*>, 8> tables = {{{"cmap", &cmap},
                                                                         {"glyf", &empty_},
                                                                         {"head", &head},
                                                                         {"hhea", &hhea},
                                                                         {"hmtx", &hmtx},
                                                                         {"loca", &loca},
                                                                         {"maxp", &maxp},
                                                                         {"name", &name}}};
    font_.u32(0x00010000).u16(tables.size()).u16(128).u16(3).u16(0);
    std::uint32_t offset = 12 + 16 * tables.size();
    for (const auto& [tag, table] : tables) {
      for (int c = 0; c < 4; ++c) font_.bytes.push_back(static_cast<unsigned char>(tag[c]));
      font_.u32(table->checksum()).u32(offset).u32(static_cast<std::uint32_t>(table->bytes.size()));
      offset += static_cast<std::uint32_t>(table->padded_size());
    }
    for (const auto& entry : tables) {
      const Bytes& table = *entry.second;
      font_.bytes.insert(font_.bytes.end(), table.bytes.begin(), table.bytes.end());
      font_.bytes.resize(font_.bytes.size() + table.padded_size() - table.bytes.size());
    }
  }

  const unsigned char* data(int* size) const {
    *size = static_cast<int>(font_.bytes.size());
    return font_.bytes.data();
  }

 private:
  // Big-endian fields, as TrueType stores them.
  struct Bytes {
    std::vector<unsigned char> bytes;
    Bytes& u16(std::uint32_t v) {
      bytes.push_back(static_cast<unsigned char>(v >> 8));
      bytes.push_back(static_cast<unsigned char>(v));
      return *this;
    }
    Bytes& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    Bytes& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    std::size_t padded_size() const { return (bytes.size() + 3) / 4 * 4; }
    std::uint32_t checksum() const {
      std::uint32_t sum = 0;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        sum += static_cast<std::uint32_t>(bytes[i]) << (8 * (3 - i % 4));
      }
      return sum;
    }
  };

  Bytes empty_;
  Bytes font_;
};

const unsigned char* cjk_stand_in(int* size) {
  static const StandInFont font;
  return font.data(size);
}

}  // namespace

const unsigned char* fz_lookup_base14_font(fz_context*, const char* name, int* size) {
  for (const StandardName& standard : kStandardNames) {
    if (std::strcmp(standard.name, name) == 0)
      return by_family(standard.family, standard.style, size);
  }
  return none(size);
}

const unsigned char* fz_lookup_builtin_font(fz_context*, const char* family, int is_bold,
                                            int is_italic, int* size) {
  return by_family(family, (is_bold ? kBold : 0) | (is_italic ? kItalic : 0), size);
}

// MuPDF's lookup by script: the standard fonts serve any script, and the
// first of them answers a lookup that names no script (-1).
const unsigned char* fz_lookup_noto_font(fz_context*, int script, int, int* size, int* subfont) {
  if (subfont != nullptr) *subfont = 0;
  if (script == -1) return found(kFonts[0], size);
  return none(size);
}

const unsigned char* fz_lookup_cjk_font(fz_context*, int, int* size, int* subfont) {
  if (subfont != nullptr) *subfont = 0;
  return cjk_stand_in(size);
}

// Like MuPDF's, a language outside Chinese, Japanese and Korean finds the
// same face as those do.
const unsigned char* fz_lookup_cjk_font_by_language(fz_context*, const char*, int* size,
                                                    int* subfont) {
  if (subfont != nullptr) *subfont = 0;
  return cjk_stand_in(size);
}

int fz_lookup_cjk_ordering_by_language(const char* language) {
  struct Ordering {
    const char* language;
    int ordering;
  };
  static constexpr Ordering kOrderings[] = {
      {"zh-Hant", FZ_ADOBE_CNS}, {"zh-TW", FZ_ADOBE_CNS}, {"zh-HK", FZ_ADOBE_CNS},
      {"zh-Hans", FZ_ADOBE_GB},  {"zh-CN", FZ_ADOBE_GB},  {"ja", FZ_ADOBE_JAPAN},
      {"ko", FZ_ADOBE_KOREA},
  };
  for (const Ordering& row : kOrderings) {
    if (std::strcmp(row.language, language) == 0) return row.ordering;
  }
  return -1;
}

const unsigned char* fz_lookup_noto_math_font(fz_context*, int* size) {
  return none(size);
}
const unsigned char* fz_lookup_noto_music_font(fz_context*, int* size) {
  return none(size);
}
const unsigned char* fz_lookup_noto_symbol1_font(fz_context*, int* size) {
  return none(size);
}
const unsigned char* fz_lookup_noto_symbol2_font(fz_context*, int* size) {
  return none(size);
}
const unsigned char* fz_lookup_noto_emoji_font(fz_context*, int* size) {
  return none(size);
}
