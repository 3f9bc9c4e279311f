// Decoding read rows back into records: what each stored text reads as, and
// the error each bad one gives. Rows are written directly, as a damaged or
// older database might hold them.

#include "readmodel/decoding.h"

#include <gtest/gtest.h>

#include "readmodel/chat_queries.h"
#include "readmodel/document_queries.h"
#include "readmodel/draft_queries.h"
#include "readmodel/errors.h"
#include "readmodel/matter_queries.h"
#include "readmodel/table_queries.h"
#include "readmodel/workflow_queries.h"
#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

namespace chat = d::chat;
namespace citations = d::citations;

// One column of a row replaced by a SQL literal, the others sound.
struct Case {
  std::string name;
  // Empty when the row is to stay sound, since no column has an empty name.
  std::string column;
  std::string literal;  // as SQL: 'text', NULL, 12
  std::string error;    // empty: the row decodes
};

// Puts rows into the tables as raw SQL, so that texts the event path would not write can be read
// back through the queries. The cases of a test share one database, and insert() keeps them apart.
class Decoding : public ReadModelTest {
 protected:
  // Inserts a row of `table` from `sound` (column -> SQL literal) with the
  // case's column replaced.
  void insert(std::string_view table, std::vector<std::pair<std::string, std::string>> sound,
              const Case& c) {
    std::string names;
    std::string values;
    for (auto& [column, literal] : sound) {
      names += (names.empty() ? "" : ", ") + column;
      // Literals go into the SQL unescaped, so a text must bring its own single quotes, and a JSON
      // string its double quotes inside those.
      values += (values.empty() ? "" : ", ") + (column == c.column ? c.literal : literal);
    }
    // Clears the previous case's row, so the new one cannot clash with its key and a listing sees
    // just the row under test.
    exec("DELETE FROM " + std::string(table));
    exec("INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + values + ")");
  }

  // `table` again with the same column names but no types or constraints, so
  // that a row can hold NULL or a value of any type in any column.
  void loosen(std::string_view table) {
    // The names have to be collected before the drop, as the new table is built from them.
    std::string names;
    for (const std::string& name :
         rows("SELECT name FROM pragma_table_info('" + std::string(table) + "')")) {
      names += (names.empty() ? "" : ", ") + name;
    }
    exec("DROP TABLE " + std::string(table));
    exec("CREATE TABLE " + std::string(table) + " (" + names + ")");
  }

  // Like insert, but without emptying the table first and without a replaced column, so that
  // several rows can stand side by side.
  void insert_keep(std::string_view table, std::vector<std::pair<std::string, std::string>> row) {
    std::string names;
    std::string values;
    for (auto& [column, literal] : row) {
      names += (names.empty() ? "" : ", ") + column;
      values += (values.empty() ? "" : ", ") + literal;
    }
    exec("INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + values + ")");
  }

  // Checks that decoding succeeds, or that it fails with exactly the case's error text; the
  // decoded value itself is not compared. The message after EXPECT_TRUE is evaluated on failure
  // alone, so error() is not asked of a success.
  template <class T>
  void expect(const Case& c, const Result<T>& decoded) {
    if (c.error.empty()) {
      EXPECT_TRUE(decoded) << c.name << ": " << decoded.error().message();
    } else {
      EXPECT_EQ(error_of(decoded), c.error) << c.name;
    }
  }

  // A sound row of matter id(1), with n as both message id and seq. Role and status are JSON
  // strings, so their SQL literals hold double quotes within the single ones.
  std::vector<std::pair<std::string, std::string>> chat_row(int n) {
    return {{"id", "'" + id_text(n) + "'"},
            {"matter_id", "'" + id_text(1) + "'"},
            {"role", "'\"user\"'"},
            {"content", "'Hi'"},
            {"status", "'\"completed\"'"},
            {"provider", "NULL"},
            {"model", "NULL"},
            {"error", "NULL"},
            {"citations", "'[]'"},
            {"created_at", "'2025-03-01T09:15:00+00:00'"},
            {"seq", std::to_string(n)}};
  }
};

TEST_F(Decoding, ChatMessageRows) {
  // The cases need a NULL and an integer in content. A column declared TEXT would store 12 as the
  // text '12', and the type error could not arise.
  loosen("chat_messages");
  // This citation is 26 characters long, which the expected columns below count on. After the 13
  // characters of [{"citation": it ends at 39, so the brace that closes the object without a
  // verification is at column 40.
  const std::string ref = R"({"number":7,"label":"[7]"})";
  // JSON errors name the column where reading stopped, counted from 1: "User" with its quotes ends
  // at column 6, and an empty text stops at column 0. Spaces around a value are accepted, and so
  // is the one-key object form of an enum. For ids and times the expected text is asked of the
  // parser itself, so these cases check that its error is passed on unchanged.
  const std::vector<Case> cases = {
      {"stored form", "", "", ""},
      {"role with spaces around", "role", "' \"assistant\" '", ""},
      {"role as a one-key object", "status", "'{\"completed\":null}'", ""},
      {"bare role", "role", "'user'", "expected value at line 1 column 1"},
      {"role in capitals", "role", "'\"User\"'",
       "unknown variant `User`, expected `user` or `assistant` at line 1 column 6"},
      {"status outside the set", "status", "'\"done\"'",
       "unknown variant `done`, expected one of `completed`, `failed`, `cancelled` at line 1 "
       "column 6"},
      {"NULL content", "content", "NULL",
       "error reading column \"content\": found NULL where TEXT was expected"},
      {"content of another type", "content", "12",
       "error reading column \"content\": found INTEGER where TEXT was expected"},
      {"id that is no UUID", "id", "'m-1'", error_of(Uuid::parse("m-1"))},
      {"time without offset", "created_at", "'2025-03-01T09:15:00'",
       error_of(UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00"))},
      {"citations null", "citations", "'null'",
       "invalid type: null, expected a sequence at line 1 column 4"},
      {"citations empty", "citations", "''", "EOF while parsing a value at line 1 column 0"},
      {"citations an object", "citations", "'{}'",
       "invalid type: map, expected a sequence at line 1 column 2"},
      {"a citation without its fields", "citations",
       "'[{\"citation\":{},\"verification\":\"verified\"}]'",
       "missing field `number` at line 1 column 15"},
      {"a citation without verification", "citations", "'[{\"citation\":" + ref + "}]'",
       "missing field `verification` at line 1 column 40"},
      {"a verification outside the set", "citations",
       "'[{\"citation\":" + ref + ",\"verification\":\"checked\"}]'",
       "unknown variant `checked`, expected one of `verified`, `verified-from-ocr`, "
       "`not-found`, `pending` at line 1 column 64"},
      {"an empty documentId", "citations",
       "'[{\"citation\":{\"number\":1,\"label\":\"[1]\",\"documentId\":\"\"},"
       "\"verification\":\"pending\"}]'",
       "UUID parsing failed: " + error_of(Uuid::parse("")) + " at line 1 column 54"},
  };
  for (const Case& c : cases) {
    // Message 10 belongs to matter 1, and the listing is by matter, so the row is still reached
    // when its own id is the damaged column.
    insert("chat_messages", chat_row(10), c);
    expect(c, list_chat_messages(*pool_, id(1)));
  }
}

TEST_F(Decoding, ChatMessageFieldsAsStored) {
  // Borrows the Case only to put one citation into an otherwise sound row; insert reads just its
  // column and literal. The JSON has its members out of order, an unknown one, and a document id
  // in braces and capitals, none of which may stop it being read.
  insert("chat_messages", chat_row(10),
         {"", "citations",
          "'[{\"verification\":\"verified-from-ocr\",\"extra\":[1],\"citation\":{\"span\":\"q\","
          "\"label\":\"[2]\",\"number\":2,\"documentId\":\"{" +
              std::string("00000000-0000-4000-8000-0000000000AB") + "}\"}}]'",
          ""});
  // No WHERE is needed, as insert left a single row. The time has a space for the T and an offset
  // of two hours, so 11:15:00.5 must read as 09:15:00.5 UTC.
  exec("UPDATE chat_messages SET created_at = '2025-03-01 11:15:00.5+02:00', provider = 'p'");
  auto thread = list_chat_messages(*pool_, id(1));
  ASSERT_TRUE(thread) << thread.error().message();
  // Stops the test unless there is exactly one message, as front() on an empty list would be
  // undefined.
  ASSERT_EQ(thread->size(), 1u);
  const chat::ChatMessage& m = thread->front();
  EXPECT_EQ(m.provider, "p");
  EXPECT_EQ(m.model, std::nullopt);
  EXPECT_EQ(m.created_at, at("2025-03-01T09:15:00.5Z"));
  ASSERT_EQ(m.citations.size(), 1u);
  // The braced upper-case id equals the plain lower-case one, since the ids are compared as values
  // and not as text.
  EXPECT_EQ(m.citations[0],
            (citations::VerifiedCitation{
                {2, "[2]", *Uuid::parse("00000000-0000-4000-8000-0000000000ab"), "q"},
                citations::VerificationStatus::kVerifiedFromOcr}));
}

TEST_F(Decoding, MatterRows) {
  // The governing law IE is not among the jurisdictions, and the row still has to decode: the two
  // columns are not checked against each other.
  const std::vector<std::pair<std::string, std::string>> sound = {
      {"id", "'" + id_text(1) + "'"},
      {"matter_number", "'MAT-2025-001'"},
      {"title", "'T'"},
      {"client", "'C'"},
      {"governing_law", "'\"IE\"'"},
      {"jurisdictions", "'[\"IN\",\"GB-EW\"]'"},
      {"status", "'\"active\"'"},
      {"opened_on", "'2025-03-01T09:15:00+00:00'"},
      {"last_activity", "'2025-03-01T09:15:00+00:00'"},
      {"trusted_root", "NULL"}};
  const std::string statuses =
      "expected one of `active`, `diligence`, `drafting`, `review`, `on-hold`, `closed`";
  // Codes and statuses are matched by exact case, and the text must hold one JSON value and
  // nothing after it: in "IN" x the string takes four characters, the space is the fifth, and the
  // error falls on the x at column 6. An empty or repeating list of jurisdictions is accepted.
  const std::vector<Case> cases = {
      {"stored form (the governing law outside the list)", "", "", ""},
      {"status as a one-key object", "status", "'{\"closed\":null}'", ""},
      {"empty jurisdictions", "jurisdictions", "'[]'", ""},
      {"a repeated jurisdiction", "jurisdictions", "'[\"IN\",\"IN\"]'", ""},
      {"an empty trusted root", "trusted_root", "''", ""},
      {"32-digit id", "id", "'00000000000040008000000000000001'", ""},
      {"bare status", "status", "'active'", "expected value at line 1 column 1"},
      {"status in capitals", "status", "'\"Active\"'",
       "unknown variant `Active`, " + statuses + " at line 1 column 8"},
      {"a code in lower case", "governing_law", "'\"in\"'",
       "unknown variant `in`, expected one of `IN`, `GB-EW`, `GB-SCT`, `GB-NIR`, `IE`, `US-DE`, "
       "`US-NY`, `SG`, `HK`, `AE-DIFC`, `AE-ADGM`, `MU`, `KY`, `VG`, `BM`, `JE`, `GG`, `AU`, "
       "`NZ`, `CA-ON`, `MY`, `ZA` at line 1 column 4"},
      {"jurisdictions not an array", "jurisdictions", "'\"IN\"'",
       "invalid type: string \"IN\", expected a sequence at line 1 column 4"},
      {"one value followed by more", "governing_law", "'\"IN\" x'",
       "trailing characters at line 1 column 6"},
      {"opening without offset", "opened_on", "'2025-03-01T09:15:00'",
       error_of(UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00"))},
      {"NULL title", "title", "NULL",
       "error reading column \"title\": found NULL where TEXT was expected"},
  };
  // Needed for the NULL title, which a NOT NULL column would refuse at the insert, before any
  // decoding.
  loosen("matters");
  for (const Case& c : cases) {
    insert("matters", sound, c);
    expect(c, find_matter(*pool_, id(1)));
  }

  // Another spelling of the sound row's time: 11:15 at +02:00 is 09:15 UTC, written with a space
  // for the T.
  insert("matters", sound, {"", "opened_on", "'2025-03-01 11:15:00+02:00'", ""});
  auto matter = find_matter(*pool_, id(1));
  // Two checks in one: the query succeeded, and it found a row. The lines below dereference both.
  ASSERT_TRUE(matter && *matter);
  EXPECT_EQ((*matter)->opened_on, at("2025-03-01T09:15:00Z"));
  EXPECT_EQ((*matter)->trusted_root, std::nullopt);
  // The list keeps its stored order, IN before GB-EW.
  EXPECT_EQ((*matter)->jurisdictions, (std::vector{d::matters::Jurisdiction::kIndia,
                                                   d::matters::Jurisdiction::kEnglandAndWales}));
}

TEST_F(Decoding, DocumentRows) {
  // The size is a bare number, while kind is a JSON string. An SQL NULL as extraction_json stands
  // for a document without an extraction.
  const std::vector<std::pair<std::string, std::string>> sound = {
      {"id", "'" + id_text(5) + "'"},
      {"matter_id", "'" + id_text(1) + "'"},
      {"title", "'T'"},
      {"kind", "'\"pdf\"'"},
      {"source_path", "'a.pdf'"},
      {"size_bytes", "0"},
      {"attached_at", "'2025-03-01T09:15:00+00:00'"},
      {"extraction_json", "NULL"}};
  // The text null is not the same as an SQL NULL: it is parsed as JSON and refused, as is an empty
  // text. A size of -1 has the right column type and fails at the conversion to the field's type,
  // whereas '1' already fails on its type.
  const std::vector<Case> cases = {
      {"stored form", "", "", ""},
      {"braced upper-case id", "id", "'{" + id_text(5) + "}'", ""},
      {"an extraction", "extraction_json",
       "'{\"pageCount\":0,\"outcome\":{\"type\":\"failed\",\"reason\":\"r\"},"
       "\"extractedAt\":\"2025-03-01T09:15:00Z\"}'",
       ""},
      {"bare kind", "kind", "'pdf'", "expected value at line 1 column 1"},
      {"kind in capitals", "kind", "'\"PDF\"'",
       "unknown variant `PDF`, expected `pdf` or `docx` at line 1 column 5"},
      {"negative size", "size_bytes", "-1", "out of range integral type conversion attempted"},
      {"size as text", "size_bytes", "'1'",
       "error reading column \"size_bytes\": found TEXT where INTEGER was expected"},
      {"attached without offset", "attached_at", "'2025-03-01T10:00:00'",
       error_of(UtcTime::parse_rfc3339_strict("2025-03-01T10:00:00"))},
      {"an empty extraction", "extraction_json", "''",
       "EOF while parsing a value at line 1 column 0"},
      {"a null extraction", "extraction_json", "'null'",
       "invalid type: null, expected struct Extraction at line 1 column 4"},
      {"a matter id that is no UUID", "matter_id", "'m'", error_of(Uuid::parse("m"))},
  };
  // An INTEGER column would turn the text '1' into the number 1 on insert, and the case of a size
  // held as text would decode.
  loosen("documents");
  for (const Case& c : cases) {
    insert("documents", sound, c);
    expect(c, find_document(*pool_, id(5)));
  }
}

TEST_F(Decoding, WorkflowRows) {
  const std::vector<std::pair<std::string, std::string>> sound = {
      {"id", "'" + id_text(3) + "'"},
      {"name", "'N'"},
      {"body", "'B'"},
      {"columns_json", "'[]'"},
      {"origin_json", "'{\"kind\":\"authored\"}'"},
      {"created_at", "'2025-03-01T09:15:00+00:00'"},
      {"updated_at", "'2025-03-01T09:15:00+00:00'"}};
  // Left open on purpose, without a format or closing brace, so that each case can add its own
  // ending. It is 68 characters long; after the opening bracket and ,"format": the bare yesNo
  // starts at column 80, where its error is expected.
  const std::string column = "{\"id\":\"" + id_text(7) + "\",\"name\":\"n\",\"prompt\":\"p\"";
  // The origin's kind decides which members are needed. It may stand last, and members that its
  // kind has no use for are ignored, as are unknown ones in a column. The error for a shipped
  // origin without its hash carries no position, unlike the other JSON errors here.
  const std::vector<Case> cases = {
      {"stored form", "", "", ""},
      {"authored with other members", "origin_json",
       "'{\"kind\":\"authored\",\"catalogVersion\":\"x\"}'", ""},
      {"shipped with kind last", "origin_json",
       "'{\"contentHash\":\"h\",\"catalogVersion\":\"v\",\"kind\":\"shipped\"}'", ""},
      {"a column with an extra member", "columns_json",
       "'[" + column + ",\"format\":\"date\",\"position\":3}]'", ""},
      {"origin without kind", "origin_json", "'{}'", "missing field `kind` at line 1 column 2"},
      {"origin kind in capitals", "origin_json", "'{\"kind\":\"Authored\"}'",
       "unknown variant `Authored`, expected `authored` or `shipped` at line 1 column 18"},
      {"origin null", "origin_json", "'null'",
       "invalid type: null, expected internally tagged enum PlaybookOrigin at line 1 column 4"},
      {"shipped without its hash", "origin_json",
       "'{\"kind\":\"shipped\",\"catalogVersion\":\"v\"}'", "missing field `contentHash`"},
      {"columns null", "columns_json", "'null'",
       "invalid type: null, expected a sequence at line 1 column 4"},
      {"a column without its prompt", "columns_json",
       "'[{\"id\":\"" + id_text(7) + "\",\"name\":\"n\",\"format\":\"text\"}]'",
       "missing field `prompt` at line 1 column 73"},
      {"a bare format", "columns_json", "'[" + column + ",\"format\":yesNo}]'",
       "expected value at line 1 column 80"},
      {"updated without offset", "updated_at", "'2025-03-01T09:15:00'",
       error_of(UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00"))},
  };
  for (const Case& c : cases) {
    insert("workflows", sound, c);
    expect(c, find_workflow(*pool_, id(3)));
  }
}

TEST_F(Decoding, DraftAndTableRows) {
  // The draft and the table are inserted once and stay for the whole test; the loops below replace
  // only rows that belong to them.
  exec("INSERT INTO drafts VALUES ('" + id_text(1) + "', '" + id_text(2) +
       "', 'D', NULL, '2025-03-01T09:15:00+00:00', '2025-03-01T09:15:00+00:00')");
  exec("INSERT INTO tabular_tables VALUES ('" + id_text(3) + "', '" + id_text(2) +
       "', 'T', '2025-03-01T09:15:00+00:00', '2025-03-01T09:15:00+00:00', 1)");
  const std::vector<std::pair<std::string, std::string>> content = {
      {"draft_id", "'" + id_text(1) + "'"},
      {"section_id", "'" + id_text(10) + "'"},
      {"state", "'\"done\"'"},
      {"text", "NULL"},
      {"error", "NULL"}};
  const std::string states = "expected one of `pending`, `generating`, `done`, `error`";
  // No row of draft_sections exists until after this loop, so the errors can come only from the
  // content row: its state is decoded even without a matching section.
  for (const Case& c : std::vector<Case>{
           {"stored form", "", "", ""},
           {"state with spaces around", "state", "' \"done\" '", ""},
           {"bare state", "state", "'done'", "expected value at line 1 column 1"},
           {"state in capitals", "state", "'\"Done\"'",
            "unknown variant `Done`, " + states + " at line 1 column 6"},
           {"a fifth state", "state", "'\"queued\"'",
            "unknown variant `queued`, " + states + " at line 1 column 8"},
       }) {
    insert("draft_section_content", content, c);
    expect(c, load_draft_with_sections(*pool_, id(1)));
  }
  // One section that is not a UUID fails the whole draft.
  exec("INSERT INTO draft_sections VALUES ('" + id_text(1) + "', '" + id_text(10) +
       "', 't', 'b', 0), ('" + id_text(1) + "', 's-2', 't', 'b', 1)");
  // The first section is sound and the second is not, and the error is that of the second rather
  // than a draft with one section left out.
  EXPECT_EQ(error_of(find_draft(*pool_, id(1))), error_of(Uuid::parse("s-2")));

  // The cell names column id(10), which has no row in tabular_columns until the last loop, so the
  // grid's errors here come from the cell.
  const std::vector<std::pair<std::string, std::string>> cell = {
      {"table_id", "'" + id_text(3) + "'"},
      {"row_document_id", "'" + id_text(50) + "'"},
      {"column_id", "'" + id_text(10) + "'"},
      {"state", "'\"done\"'"},
      {"value", "NULL"},
      {"citation_json", "NULL"},
      {"error", "NULL"}};
  // The citation number must fit 32 bits without a sign: 4294967296 is one more than the largest,
  // 4294967295, and -1 is below 0. Members may come in any order and a null span is accepted, but
  // the label is required and a member may not be repeated.
  for (const Case& c : std::vector<Case>{
           {"stored form", "", "", ""},
           {"a citation", "citation_json", "'{\"label\":\"[1]\",\"number\":1,\"span\":null}'", ""},
           {"citation null", "citation_json", "'null'",
            "invalid type: null, expected struct CitationRef at line 1 column 4"},
           {"a negative citation number", "citation_json", "'{\"number\":-1,\"label\":\"x\"}'",
            "invalid value: integer `-1`, expected u32 at line 1 column 12"},
           {"a citation number too large", "citation_json",
            "'{\"number\":4294967296,\"label\":\"x\"}'",
            "invalid value: integer `4294967296`, expected u32 at line 1 column 20"},
           {"a citation without its label", "citation_json", "'{\"number\":1}'",
            "missing field `label` at line 1 column 12"},
           {"a repeated citation member", "citation_json",
            "'{\"number\":1,\"number\":2,\"label\":\"x\"}'",
            "duplicate field `number` at line 1 column 22"},
           {"a column id that is no UUID", "column_id", "'c'", error_of(Uuid::parse("c"))},
       }) {
    insert("tabular_cells", cell, c);
    expect(c, load_table_grid(*pool_, id(3)));
  }

  const std::vector<std::pair<std::string, std::string>> column = {
      {"table_id", "'" + id_text(3) + "'"},
      {"column_id", "'" + id_text(10) + "'"},
      {"name", "'n'"},
      {"prompt", "'p'"},
      {"format", "'\"yesNo\"'"},
      {"position", "0"}};
  // The prompt and name are plain text; the format alone is JSON here, so yesNo without quotes is
  // not a value, and with quotes it must match in case.
  for (const Case& c : std::vector<Case>{
           {"stored form", "", "", ""},
           {"format with spaces around", "format", "' \"date\" '", ""},
           {"bare format", "format", "'yesNo'", "expected value at line 1 column 1"},
           {"format in capitals", "format", "'\"YesNo\"'",
            "unknown variant `YesNo`, expected one of `text`, `yesNo`, `date`, `currency` at line "
            "1 column 7"},
       }) {
    insert("tabular_columns", column, c);
    expect(c, find_table(*pool_, id(3)));
  }
}

TEST_F(Decoding, OrphanRows) {
  struct Orphan {
    std::string select;
    std::string error;
  };
  // Constants under the expected column names stand in for a real query, so the decoder is tried
  // without any table. When both ids are bad the error is that of orphan_id, and a result without
  // that column is refused by name.
  for (const Orphan& o : std::vector<Orphan>{
           {"SELECT '" + id_text(1) + "' AS orphan_id, '" + id_text(2) + "' AS matter_id", ""},
           {"SELECT '" + id_text(1) + "' AS orphan_id, 'm' AS matter_id",
            error_of(Uuid::parse("m"))},
           {"SELECT 'o' AS orphan_id, 'm' AS matter_id", error_of(Uuid::parse("o"))},
           {"SELECT NULL AS orphan_id, 'm' AS matter_id",
            "error reading column \"orphan_id\": found NULL where TEXT was expected"},
           {"SELECT 'x' AS id", "no column found for name: orphan_id"},
       }) {
    auto statement = raw().prepare(o.select);
    ASSERT_TRUE(statement);
    // The statement has no row to decode until it is stepped. A failed step counts as having no
    // row and ends the test here.
    ASSERT_TRUE(statement->step().value_or(false));
    auto orphan = decode_orphan_row(*statement);
    if (o.error.empty()) {
      ASSERT_TRUE(orphan) << orphan.error().message();
      EXPECT_EQ(*orphan, (OrphanRow{id(1), id(2)}));
    } else {
      EXPECT_EQ(error_of(orphan), o.error) << o.select;
    }
  }
  // This second decoder needs only a matter_id column and gives back that one id.
  auto chat_orphan = raw().prepare("SELECT DISTINCT '" + id_text(4) + "' AS matter_id");
  ASSERT_TRUE(chat_orphan && chat_orphan->step().value_or(false));
  // A failed decode turns into a default Uuid for the comparison, so the result is never
  // dereferenced without a value.
  EXPECT_EQ(decode_orphan_chat_row(*chat_orphan).value_or(Uuid()), id(4));
}

TEST_F(Decoding, ABadRowFailsItsWholeListingButNotTheLookupsOfOthers) {
  // chat_row uses n as seq too, so the three messages have seq 10, 11 and 12.
  for (int n : {10, 11, 12}) {
    insert_keep("chat_messages", chat_row(n));
  }
  // The rows are picked by seq because the update overwrites their ids.
  exec("UPDATE chat_messages SET id = 'bad' WHERE seq = 11");
  exec("UPDATE chat_messages SET id = 'worse' WHERE seq = 12");
  // The sound message with seq 10 is not returned on its own, and of the two bad rows it is the
  // one with seq 11 whose error is given.
  EXPECT_EQ(error_of(list_chat_messages(*pool_, id(1))), error_of(Uuid::parse("bad")));

  for (int n : {5, 6, 7}) {
    exec("INSERT INTO documents VALUES ('" + id_text(n) + "', '" + id_text(1) +
         "', 't', '\"pdf\"', 'p', 1, '2025-03-01T09:15:00+00:00', NULL, NULL)");
  }
  // Without its double quotes the kind is no longer a JSON value, so this row alone cannot be
  // decoded.
  exec("UPDATE documents SET kind = 'pdf' WHERE id = '" + id_text(6) + "'");
  EXPECT_EQ(error_of(list_documents_by_matter(*pool_, id(1))), "expected value at line 1 column 1");
  // The rows inserted before and after the bad one are still found by id, since such a lookup does
  // not fail over another document's row.
  EXPECT_TRUE(find_document(*pool_, id(5)));
  EXPECT_TRUE(find_document(*pool_, id(7)));
  EXPECT_FALSE(find_document(*pool_, id(6)));
}

}  // namespace
}  // namespace pelr::readmodel::testing
