// Exports read back by readers we did not write: openpyxl for the workbook,
// Python's csv module for the CSV.

#include "tabular/grid_export.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/scratch_folder.h"
#include "support/export_targets.h"
#include "tabular_workspace.h"

namespace pelr::tabular::testing {
namespace {

// Runs the system's python3 (where openpyxl is installed) with `script` and
// `path` as its argument; its standard output.
std::string python(const std::string& script, const fs::path& path) {
  // The script lands beside the file it reads, so that folder must exist, and a test that counts
  // the folder's entries must count this one too.
  fs::path script_file = path.parent_path() / ".read_back.py";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(script_file) << script;
  const char* interpreter =
      ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  // Both paths stand in single quotes for the shell, so neither may contain one. Errors join
  // standard output: a Python traceback then comes back as text that fails to parse as JSON and
  // can be shown.
  std::string command =
      std::string(interpreter) + " '" + script_file.string() + "' '" + path.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  // Reading by count rather than by line keeps output of any length whole; fread returns 0 at the
  // end of the output or on an error.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The workbook as JSON: sheet names, every row's values, whether each cell is
// text, the header's boldness and the frozen pane.
const std::string kReadXlsx = R"(import json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print(json.dumps({
  "sheets": wb.sheetnames,
  "rows": [[c.value if c.value is not None else "" for c in row] for row in ws.iter_rows()],
  "types": sorted({c.data_type for row in ws.iter_rows() for c in row}),
  "bold": [c.font.b for c in ws[1]],
  "bodyBold": any(c.font.b for row in ws.iter_rows(min_row=2) for c in row),
  "frozen": ws.freeze_panes,
  "widths": [ws.column_dimensions[chr(65 + i)].width for i in range(ws.max_column)],
}))
)";

// utf-8-sig drops the byte order mark, which would otherwise stick to the first header cell. The
// empty newline setting leaves line ends to the csv module, so a break inside a quoted field
// survives.
const std::string kReadCsv = R"(import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    print(json.dumps({"rows": list(csv.reader(f))}))
)";

// Unformatted iterators in binary mode keep white space and line ends as stored; a file that
// cannot be opened gives an empty string.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CsvBytes, QuotingAndTheFormulaGuard) {
  struct Case {
    std::string field;
    std::string written;
  };
  // The guard comes before the quoting: the HYPERLINK field first gets an apostrophe, then, as it
  // contains quotes, is wrapped and its quotes doubled. Only the first character triggers the
  // guard, so a=b stays as it is. A comma, quote, CR or LF calls for quoting; a semicolon, tab or
  // outer space does not.
  for (const Case& c : std::vector<Case>{
           {"plain", "plain"},
           {"", ""},
           {"  spaced  ", "  spaced  "},
           {"semi;colon\tand tab", "semi;colon\tand tab"},
           {"a,b", "\"a,b\""},
           {"say \"hi\"", "\"say \"\"hi\"\"\""},
           {"two\nlines", "\"two\nlines\""},
           {"cr\rhere", "\"cr\rhere\""},
           {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
           {"+1", "'+1"},
           {"-5", "'-5"},
           {"@SUM(A1)", "'@SUM(A1)"},
           {"\tlead", "'\tlead"},
           {"\rlead", "\"'\rlead\""},
           {"a=b", "a=b"},
       }) {
    EXPECT_EQ(csv_bytes({{c.field}}), "\xEF\xBB\xBF" + c.written + "\r\n") << c.field;
  }
  // Rows end in CR LF, the last one included, and the byte order mark appears once.
  EXPECT_EQ(csv_bytes({{"Document", "Rent"}, {"Lease", "5"}}),
            "\xEF\xBB\xBF"
            "Document,Rent\r\nLease,5\r\n");
}

class GridExport : public TabularWorkspace {
 protected:
  // A run table: three documents, two columns, one document detached after
  // the run, one answer a formula, one a failure.
  void SetUp() override {
    table_ = create_table("Leases");
    rent_ = add_column(table_, "Rent, monthly");
    term_ = add_column(table_, "Term");
    Uuid a = add_text_document("Lease A", {"a"});
    Uuid b = add_text_document("Lease \"B\"", {"b"});
    Uuid c = add_text_document("Lease C", {"c"});
    // Replies are set before run_table asks for them. Lease C's has no line for Term, which
    // becomes the failed cell; the tab inside Lease B's term belongs to the value.
    script_reply(a, rent_.to_string() + "\t=1+2\n" + term_.to_string() + "\t5 years, renewable");
    script_reply(b, rent_.to_string() + "\t100\n" + term_.to_string() + "\tline one\tafter tab");
    script_reply(c, rent_.to_string() + "\t-7");
    ok("run_table", with_id("tableId", table_));
    // Detaching after the run keeps Lease C's answers but loses its title, so its row remains
    // under a placeholder.
    ASSERT_TRUE(actors::ask_command(state().commands, actors::DetachDocument{c}));
    // Added after the run, this column has no answers, so every document's row shows it as not
    // run.
    add_column(table_, "Never run");
    fs::create_directories(out());
  }

  fs::path out() const { return scratch() / "out"; }

  std::string export_to(const std::string& format, const fs::path& path) {
    return ok("export_table",
              json::write(json::Object{
                  {"tableId", table_.to_string()}, {"format", format}, {"path", path.string()}}));
  }

  Uuid table_, rent_, term_;
};

// The js delimiter is needed because the placeholder title ends in a bracket followed by a quote,
// which would close a plain raw string. Rows follow the order in which the documents were added.
const std::string kExpectedRows =
    R"js([["Document", "Rent, monthly", "Term", "Never run"],
          ["Lease A", "=1+2", "5 years, renewable", "[not run]"],
          ["Lease \"B\"", "100", "line one\tafter tab", "[not run]"],
          ["(document no longer attached)", "-7", "[extraction failed]", "[not run]"]])js";

TEST_F(GridExport, XlsxReadsBackAsTheGridInTextCells) {
  const fs::path path = out() / "leases.xlsx";
  EXPECT_EQ(export_to("xlsx", path), "null");
  auto read = json::parse(python(kReadXlsx, path));
  // The second Python run happens only when parsing failed, to show its output.
  ASSERT_TRUE(read) << python(kReadXlsx, path);
  EXPECT_EQ(json::write(read->get("sheets")), R"(["Sheet1"])");
  // Parsing and rewriting the expected text removes its layout, so only the values are compared.
  EXPECT_EQ(json::write(*json::parse(kExpectedRows)), json::write(read->get("rows")));
  EXPECT_EQ(json::write(read->get("types")), R"(["s"])");  // text only, never a formula
  EXPECT_EQ(json::write(read->get("bold")), "[true,true,true,true]");
  EXPECT_EQ(json::write(read->get("bodyBold")), "false");
  EXPECT_EQ(*read->get("frozen").as_string(), "A2");
  // Widest text plus a margin: "(document no longer attached)" is 29 characters.
  const double width = *(*read->get("widths").as_array())[0].as_f64();
  EXPECT_GE(width, 31);
  EXPECT_LT(width, 33);
}

TEST_F(GridExport, CsvReadsBackAsTheGridWithFormulasGuarded) {
  const fs::path path = out() / "leases.csv";
  EXPECT_EQ(export_to("csv", path), "null");
  auto read = json::parse(python(kReadCsv, path));
  ASSERT_TRUE(read);
  // The CSV differs from the workbook in two cells: those that begin with = or - gain an
  // apostrophe, even the plain number -7.
  auto expected = json::parse(kExpectedRows);
  (*expected->as_array())[1].as_array()->at(1) = "'=1+2";
  (*expected->as_array())[3].as_array()->at(1) = "'-7";
  EXPECT_EQ(json::write(read->get("rows")), json::write(*expected));
  // The reader has already dropped the mark and the line ends, so they are checked in the raw
  // bytes.
  const std::string bytes = bytes_of(path);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  // A second export replaces the first; the extension is not the format.
  EXPECT_EQ(export_to("xlsx", path), "null");
  EXPECT_EQ(bytes_of(path).substr(0, 2), "PK");
  EXPECT_EQ(std::distance(fs::directory_iterator(out()), fs::directory_iterator()), 2)
      << "no temporary file is left beside the export (the reader script is the other)";
}

TEST_F(GridExport, FailuresNameThePathAndWriteNothing) {
  const fs::path missing = scratch() / "no such folder" / "x.csv";
  EXPECT_EQ(error("export_table", json::write(json::Object{{"tableId", table_.to_string()},
                                                           {"format", "csv"},
                                                           {"path", missing.string()}})),
            "could not write " + missing.string() + ": No such file or directory");
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_EQ(error("export_table",
                  json::write(json::Object{
                      {"tableId", table_.to_string()}, {"format", "CSV"}, {"path", "/tmp/x.csv"}})),
            "invalid args `format` for command `export_table`: unknown variant `CSV`, expected "
            "`csv` or `xlsx`");
  EXPECT_EQ(error("export_table", json::write(json::Object{{"tableId", Uuid::new_v4().to_string()},
                                                           {"format", "csv"},
                                                           {"path", "/tmp/x.csv"}})),
            "table not found");

  // A cell longer than the workbook format allows fails the workbook only,
  // and leaves an earlier export in place.
  const fs::path path = out() / "long.xlsx";
  std::ofstream(path) << "earlier";
  auto too_long = xlsx_bytes({{"Document"}, {std::string(32768, 'x')}}, scratch());
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().message(),
            "could not build the spreadsheet: String exceeds Excel's limit of 32,767 characters.");
  // CSV has no such limit: the mark, header and line ends bring this to 32783 bytes.
  EXPECT_TRUE(csv_bytes({{"Document"}, {std::string(32768, 'x')}}).size() > 32768);
  EXPECT_EQ(bytes_of(path), "earlier");
}

TEST_F(GridExport, EveryKindOfTargetEndsAsACarefulSaveLeavesIt) {
  for (const auto& [format, magic] : std::vector<std::pair<std::string, std::string>>{
           {"csv", "\xEF\xBB\xBF"}, {"xlsx", "PK\x03\x04"}}) {
    SCOPED_TRACE(format);
    test_support::check_export_targets(out() / format, magic, [&](const std::string& path) {
      return call("export_table",
                  json::write(json::Object{
                      {"tableId", table_.to_string()}, {"format", format}, {"path", path}}));
    });
  }
  // The workbook's scratch folder is gone with the export.
  EXPECT_TRUE(fs::is_empty(host::scratch_dir(data_dir())));
}

TEST(GridExportFile, AKilledExportLeavesNoCopyAfterTheNextLaunch) {
  pelr::testing::ScratchDir scratch;
  test_support::check_a_killed_export_leaves_no_copy(
      scratch.path(), [](const fs::path& data_dir, const fs::path& target) {
        return bool(write_export_file(data_dir, target.string(), "Document\r\n"));
      });
}

TEST(XlsxText, TextThatReadsAsAnEscapeIsEscaped) {
  struct Case {
    std::string text;
    std::string written;
  };
  // An escape is an underscore, a small x, four hex digits and an underscore; 005F is the
  // underscore itself, so its escape stands in for the opening one. In _x0041_x0042_ the middle
  // underscore closes one pattern and opens the next, so it is escaped too. A capital X, three
  // digits, a G or a missing final underscore leaves the text alone.
  for (const Case& c : std::vector<Case>{
           {"plain", "plain"},
           {"_x0041_", "_x005F_x0041_"},
           {"a_x00e9_b", "a_x005F_x00e9_b"},
           {"_x0041_x0042_", "_x005F_x0041_x005F_x0042_"},
           {"_x005F_", "_x005F_x005F_"},
           {"_X0041_ _x004_ _x00G1_ _x0041", "_X0041_ _x004_ _x00G1_ _x0041"},
           {"__x0041__", "__x005F_x0041__"},
       }) {
    EXPECT_EQ(escape_xlsx_text(c.text), c.written) << c.text;
  }
}

// openpyxl shows the texts as they stand; the shared strings, decoded as a
// spreadsheet program decodes them, give the same texts.
TEST_F(GridExport, XlsxTextsThatLookLikeEscapesReadBackUnchanged) {
  // The texts cover an escape alone, inside a word, twice with a shared underscore, and after the
  // very character it would decode to, the euro sign.
  const std::vector<std::string> texts = {"_x0041_", "price_x00A3_total", "_x0041_x0042_",
                                          "\xE2\x82\xAC_x20AC_"};
  const fs::path path = out() / "escapes.xlsx";
  // The header row matters: the script skips row 1 and drops the first shared string.
  auto bytes = xlsx_bytes({{"Document"}, {texts[0]}, {texts[1]}, {texts[2]}, {texts[3]}},
                          host::scratch_dir(data_dir()));
  ASSERT_TRUE(bytes) << bytes.error().message();
  std::ofstream(path, std::ios::binary) << *bytes;
  // The decoder replaces matches from left to right without overlap: stored as _x005F_x0041_, the
  // first text matches at _x005F_, which becomes an underscore, and the remaining x0041_ is no
  // longer a match.
  const std::string read_back = python(R"(import json, re, sys, zipfile
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
shown = [row[0].value for row in ws.iter_rows(min_row=2)]
xml = zipfile.ZipFile(sys.argv[1]).read("xl/sharedStrings.xml").decode()
raw = re.findall(r"<t[^>]*>([^<]*)</t>", xml)[1:]
decoded = [re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), t) for t in raw]
print(json.dumps({"shown": shown, "decoded": decoded}))
)",
                                       path);
  auto read = json::parse(read_back);
  ASSERT_TRUE(read) << read_back;
  json::Array expected;
  for (const std::string& text : texts) expected.emplace_back(text);
  EXPECT_EQ(json::write(read->get("shown")), json::write(json::Value(expected)));
  EXPECT_EQ(json::write(read->get("decoded")), json::write(json::Value(expected)));
}

}  // namespace
}  // namespace pelr::tabular::testing
