# Imported targets for the system libraries; each folder links only what it uses.
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
find_package(fmt REQUIRED)
pkg_check_modules(PQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1>=2.40)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

# MuPDF's pkg-config file is wrong on Debian 12: name its archives by hand.
add_library(pelr_mupdf INTERFACE)
target_link_libraries(pelr_mupdf INTERFACE mupdf mupdf-third harfbuzz freetype jbig2dec jpeg
                                           openjp2 z gumbo mujs m)
# Our built-in font lookup (src/documents/pdf/builtin_fonts.cpp) must reach the
# linker before MuPDF's, whose table would pull in 40 MB of fonts: asking for
# one of its symbols up front takes it from pelr_documents' archive first.
target_link_options(pelr_mupdf INTERFACE "LINKER:--undefined=fz_lookup_builtin_font")
