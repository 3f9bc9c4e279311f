// The DOCX of a draft, read back by our own DOCX reader and by python-docx,
// and the export's file handling.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documents/docx/text.h"
#include "draft_workspace.h"
#include "drafting/docx_writer.h"
#include "drafting/export_file.h"
#include "support/export_targets.h"
#include "support/source_dir.h"

namespace pelr::drafting {
namespace {

using testing::DraftWorkspace;
namespace dd = domain::drafting;
namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged, as a DOCX is a zip archive. A file that cannot be opened
// reads as an empty string, which then fails the comparison in the caller.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Opening for output truncates, so the file ends up holding exactly these bytes whatever was there
// before.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// python-docx's reading of the file at `path` (read_docx.py).
json::Value python_docx_reading(const fs::path& path) {
  // Debian's own interpreter, which has the python3-docx package.
  std::string command = "/usr/bin/python3 '" +
                        (test_support::source_dir() / "tests/drafting/read_docx.py").string() +
                        "' '" + path.string() + "' 2>&1";
  // The command sends stderr to the same pipe, so a Python traceback ends up here and is printed
  // by the failed check below.
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
    ::pclose(pipe);
  }
  auto value = json::parse(output);
  EXPECT_TRUE(value) << output;
  // After a failed parse the caller gets a default value, with the failure already recorded.
  return value ? *value : json::Value();
}

// Keeps just the text of each paragraph. If extraction fails, the check records why and the caller
// gets an empty list.
std::vector<std::string> our_reading(const std::string& bytes) {
  auto paragraphs = documents::docx::extract_docx_text(bytes);
  EXPECT_TRUE(paragraphs) << paragraphs.error().message();
  std::vector<std::string> texts;
  if (paragraphs) {
    for (const auto& paragraph : *paragraphs) texts.push_back(paragraph.text);
  }
  return texts;
}

class DocxExport : public DraftWorkspace {
 protected:
  // The path goes through quoted() because it may hold characters that JSON must escape. The draft
  // id is a UUID and can be inserted as it is.
  std::string args(const std::string& draft, const fs::path& path) const {
    return R"({"draftId":")" + draft + R"(","path":)" + quoted(path.string()) + "}";
  }
};

// Both readers see the bold title, then the done sections numbered as the
// view numbers them, unindented, line breaks of the text run together.
TEST_F(DocxExport, ReadersSeeTheTitleAndTheSectionsAsTheViewNumbersThem) {
  // The title has outer spaces and XML's special characters, so both lost spaces and missing
  // escapes would show.
  std::string draft = create_draft(" Terms & <Conditions> ");
  std::string a = add_section(draft, "A");
  std::string b = add_section(draft, "B");
  std::string c = add_section(draft, "C");
  auto id = [](const std::string& s) { return *Uuid::parse(s); };
  // The section events are recorded directly, which puts each section in the wanted state without
  // running a generation.
  record(draft, dd::SectionDrafted{id(a), "Alpha \"quoted\" & 'single'"});
  // The failed section B stands between two done ones. It must be left out without using up a
  // number, so C becomes "2." and not "3.".
  record(draft, dd::SectionFailed{id(b), "anthropic: overloaded"});
  record(draft, dd::SectionDrafted{id(c), "First line\r\nSecond line\nThird"});

  json::Value rendered = *json::parse(ok("render_draft", R"({"draftId":")" + draft + R"("})"));
  const json::Array& numbers = *rendered.as_array();
  // The next check builds a range of four elements, so the array must be known to have that many.
  ASSERT_GE(numbers.size(), 4u);
  // These four numbers are the bytes "PK\x03\x04" that open a zip archive. render_draft returns
  // the file as a JSON array of byte values.
  EXPECT_EQ(json::write(json::Array(numbers.begin(), numbers.begin() + 4)), "[80,75,3,4]");

  const fs::path path = scratch() / "out.docx";
  EXPECT_EQ(ok("export_draft", args(draft, path)), "null");
  // Both the \r\n and the \n disappear with nothing put in their place, hence "lineSecond" and
  // "lineThird".
  const std::vector<std::string> expected = {
      " Terms & <Conditions> ", "1. Alpha \"quoted\" & 'single'", "2. First lineSecond lineThird"};
  // Our reader trims each paragraph.
  EXPECT_EQ(our_reading(read_file(path)),
            (std::vector<std::string>{"Terms & <Conditions>", expected[1], expected[2]}));

  // The view's numbered lines are the document's paragraphs after the title.
  json::Value lines = view(draft).get("numbered");
  // Sections A and C give one line each; the failed one gives none.
  ASSERT_EQ(lines.as_array()->size(), 2u);
  // The number "1." and the text are joined by one space, as the writer joins them in the
  // paragraph.
  EXPECT_EQ(*(*lines.as_array())[0].get("number").as_string() + " " +
                *(*lines.as_array())[0].get("text").as_string(),
            expected[1]);

  json::Value python = python_docx_reading(path);
  EXPECT_EQ(json::write(python.get("page")), "[11906,16838]");
  EXPECT_EQ(json::write(python.get("margins")), "[1985,1701,1701,1701]");
  std::vector<std::string> shown;
  for (const json::Value& paragraph : *python.get("paragraphs").as_array()) {
    // Comparing each paragraph as JSON text pins its text, bold and indent together, and tells the
    // title's null indent from the explicit 0 of the sections.
    shown.push_back(json::write(paragraph));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       R"({"text":" Terms & <Conditions> ","bold":[true],"indent":null})",
                       R"({"text":"1. Alpha \"quoted\" & 'single'","bold":[null],"indent":0})",
                       R"({"text":"2. First lineSecond lineThird","bold":[null],"indent":0})"}));
}

// Characters XML cannot carry would make the file unopenable: they are left
// out, and so is ill-formed UTF-8 (as U+FFFD).
TEST_F(DocxExport, CharactersXmlCannotCarryAreLeftOut) {
  // The literal is split because a hex escape takes every hex digit after it: written together,
  // \x01 and the letter b would form a single escape. The text ends in a lone \xC3, the first byte
  // of a two-byte character whose second byte is absent.
  std::vector<dd::NumberedNode> outline = {{"1.",
                                            std::string("a\x01"
                                                        "b\x0b"
                                                        "c\t") +
                                                "\xEF\xBF\xBF" + "d\xC3",
                                            {}}};
  auto bytes = draft_to_docx(outline, "Title\x1f");
  ASSERT_TRUE(bytes) << bytes.error().message();
  const fs::path path = scratch() / "controls.docx";
  write_file(path, *bytes);
  json::Value python = python_docx_reading(path);
  ASSERT_EQ(python.get("paragraphs").as_array()->size(), 2u);
  EXPECT_EQ(*(*python.get("paragraphs").as_array())[0].get("text").as_string(), "Title");
  // \x01, \x0b and U+FFFF are dropped, the tab is legal in XML and stays, and the lone \xC3
  // becomes U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(*(*python.get("paragraphs").as_array())[1].get("text").as_string(),
            "1. abc\td\xEF\xBF\xBD");
}

TEST_F(DocxExport, NestedNodesAreIndentedByDepth) {
  std::vector<dd::NumberedNode> outline = {{"1.", "Top", {{"1.1", "Under", {}}}},
                                           {"2.", "Next", {}}};
  auto bytes = draft_to_docx(outline, "T");
  ASSERT_TRUE(bytes);
  const fs::path path = scratch() / "nested.docx";
  write_file(path, *bytes);
  std::vector<std::string> indents;
  json::Value python = python_docx_reading(path);
  for (const json::Value& paragraph : *python.get("paragraphs").as_array()) {
    indents.push_back(*paragraph.get("text").as_string() + "@" +
                      json::write(paragraph.get("indent")));
  }
  // A child follows its parent and comes before the parent's next sibling. Each level adds 720, so
  // depth 0 gives 0 and depth 1 gives 720.
  EXPECT_EQ(indents,
            (std::vector<std::string>{"T@null", "1. Top@0", "1.1 Under@720", "2. Next@0"}));
  // 2983616 * 720 is 2148203520, which is beyond a 32-bit signed integer, so the result is held at
  // the maximum 2147483647.
  EXPECT_EQ(outline_indent(2983616), 2147483647);
  // 2982616 * 720 is 2147483520, the largest multiple of 720 that still fits, so it comes back
  // exact.
  EXPECT_EQ(outline_indent(2982616), 2147483520);
}

TEST_F(DocxExport, ExportReplacesAWholeFileAndFailsWithoutTouchingIt) {
  std::string draft = create_draft("Short");
  const fs::path path = scratch() / "existing.docx";
  // The old file is a megabyte of "x", far longer than the export of an empty draft, so an export
  // that only wrote over its beginning would leave a tail behind.
  write_file(path, std::string(1 << 20, 'x'));
  ok("export_draft", args(draft, path));
  std::string written = read_file(path);
  EXPECT_EQ(written.substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(our_reading(written), (std::vector<std::string>{"Short"}));
  // Nothing but the target is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared. A temporary file left beside the target would appear as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"app", "existing.docx"}));

  const fs::path nowhere = scratch() / "no such folder" / "x.docx";
  EXPECT_EQ(error("export_draft", args(draft, nowhere)),
            "could not write " + nowhere.string() + ": No such file or directory");

  // The path here is the good export from above, so a refused draft must not empty or replace it.
  // The last check compares its bytes.
  EXPECT_EQ(error("export_draft", args("00000000-0000-4000-8000-000000000003", path)),
            "draft not found");
  EXPECT_EQ(read_file(path), written);
}

// Calls replace_file directly, with no application running. The helper supplies the data directory
// and the target and learns from the bool whether the write succeeded.
TEST(DocxExportFile, AKilledExportLeavesNoCopyAfterTheNextLaunch) {
  pelr::testing::ScratchDir scratch;
  test_support::check_a_killed_export_leaves_no_copy(
      scratch.path(), [](const fs::path& data_dir, const fs::path& target) {
        return bool(replace_file(data_dir, target, "PK\x03\x04"));
      });
}

TEST_F(DocxExport, EveryKindOfTargetEndsAsACarefulSaveLeavesIt) {
  const std::string draft = create_draft("Short");
  // The lambda returns the outcome of the command instead of asserting success, which leaves the
  // helper to judge it for each target.
  test_support::check_export_targets(
      scratch() / "targets", "PK\x03\x04",
      [&](const std::string& path) { return call("export_draft", args(draft, path)); });
}

}  // namespace
}  // namespace pelr::drafting
