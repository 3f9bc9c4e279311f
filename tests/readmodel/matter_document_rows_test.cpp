// What each matter and document event writes into its row.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "domain/documents/extraction_json.h"
#include "readmodel/errors.h"
#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

namespace matters = d::matters;
namespace documents = d::documents;
using matters::Jurisdiction;

// Events go in through the inherited matter() helper and the table is read back with raw SQL, so
// the stored text itself is compared and not a parsed record. Column order, JSON quoting and time
// format are thus part of what these tests fix.
class MatterRows : public ReadModelTest {
 protected:
  // The quotes in the title show that title is stored as plain text, while governing_law,
  // jurisdictions and status are stored as JSON. The quarter-second in opened_on shows that
  // fractions of a second survive.
  matters::MatterCreated created(int n) {
    return {.id = id(n),
            .matter_number = "MAT-2025-00" + std::to_string(n),
            .title = "Acquisition of \"Nimbus\"",
            .client = "Nimbus Ltd",
            .governing_law = Jurisdiction::kEnglandAndWales,
            .jurisdictions = {Jurisdiction::kEnglandAndWales, Jurisdiction::kIreland},
            .opened_on = at("2025-03-01T09:15:00.250Z")};
  }
  // The columns come back in table order, joined by a bar and with NULL spelled out. Adding or
  // moving a column in matters therefore changes the strings expected from this helper.
  std::string row(int n) { return value("SELECT * FROM matters WHERE id = '" + id_text(n) + "'"); }
};

TEST_F(MatterRows, EachEventWritesItsColumns) {
  ASSERT_APPLIED(matter(id(1), created(1)));
  // A new matter takes last_activity from opened_on and has no trusted_root, which is the final
  // NULL. The Z of the input is written as +00:00.
  EXPECT_EQ(row(1), id_text(1) +
                        "|MAT-2025-001|Acquisition of \"Nimbus\"|Nimbus Ltd|\"GB-EW\"|"
                        "[\"GB-EW\",\"IE\"]|\"active\"|2025-03-01T09:15:00.250+00:00|"
                        "2025-03-01T09:15:00.250+00:00|NULL");

  ASSERT_APPLIED(matter(id(1), matters::DirectoryTrusted{"/srv/a", at("2025-03-02T00:00:00Z")}));
  ASSERT_APPLIED(matter(id(1), matters::DirectoryTrusted{"/srv/b", at("2025-03-03T00:00:00Z")}));
  // The second folder replaces the first, so one matter holds one trusted_root. No WHERE is needed
  // because the table has a single row here.
  EXPECT_EQ(value("SELECT trusted_root FROM matters"), "/srv/b");

  ASSERT_APPLIED(matter(id(1), matters::Closed{at("2025-03-04T00:00:00Z")}));
  // The folder events of 2 and 3 March and the closing of 4 March leave last_activity at the
  // opening time. The status is a JSON string, so its quotes are part of the joined text.
  EXPECT_EQ(value("SELECT status || last_activity FROM matters"),
            "\"closed\"2025-03-01T09:15:00.250+00:00");

  // An edit of a closed matter keeps it closed and moves last_activity.
  ASSERT_APPLIED(matter(id(1), matters::DetailsEdited{.title = "Renamed",
                                                      .client = "Client",
                                                      .governing_law = Jurisdiction::kIndia,
                                                      .jurisdictions = {},
                                                      .edited_at = at("2025-03-05T10:00:00Z")}));
  // The edit leaves matter_number, opened_on and trusted_root as they were. An empty jurisdiction
  // list is written as [] and not as NULL, and a time on a whole second has no fraction.
  EXPECT_EQ(row(1), id_text(1) +
                        "|MAT-2025-001|Renamed|Client|\"IN\"|[]|\"closed\"|"
                        "2025-03-01T09:15:00.250+00:00|2025-03-05T10:00:00+00:00|/srv/b");

  ASSERT_APPLIED(matter(id(1), matters::Reopened{at("2025-03-06T00:00:00Z")}));
  EXPECT_EQ(value("SELECT status FROM matters"), "\"active\"");

  // A second creation over the row replaces it whole: the folder is gone.
  ASSERT_APPLIED(matter(id(1), created(1)));
  // In SQL, joining text with NULL gives NULL, so this result shows that one of the two columns is
  // NULL. The next check finds a status, which leaves trusted_root as the empty one.
  EXPECT_EQ(value("SELECT trusted_root || status FROM matters"), "NULL");
  EXPECT_EQ(value("SELECT status FROM matters"), "\"active\"");

  ASSERT_APPLIED(matter(id(1), matters::Deleted{at("2025-03-07T00:00:00Z")}));
  EXPECT_TRUE(rows("SELECT * FROM matters").empty());
}

// An edit, a closing and a deletion of matter 9 must succeed without inserting a row for it and
// without touching matter 2. A statement that matches no row is not an error.
TEST_F(MatterRows, EventsForAMissingRowChangeNothing) {
  ASSERT_APPLIED(matter(id(2), created(2)));
  ASSERT_APPLIED(matter(id(9), matters::DetailsEdited{.title = "x", .edited_at = {}}));
  ASSERT_APPLIED(matter(id(9), matters::Closed{}));
  ASSERT_APPLIED(matter(id(9), matters::Deleted{}));
  EXPECT_EQ(rows("SELECT id FROM matters"), std::vector<std::string>{id_text(2)});
}

TEST_F(MatterRows, AFailingStatementIsTheError) {
  // With the table gone, the insert fails in SQLite, and its message must reach the caller
  // unchanged.
  exec("DROP TABLE matters");
  EXPECT_EQ(error_of(matter(id(1), created(1))), "no such table: matters");
}

class DocumentRows : public ReadModelTest {
 protected:
  // The kind is docx although the title ends in .pdf, so a kind guessed from the title would show
  // up in the row. These tests never create matter id(1), so a document row must not depend on a
  // matter row.
  documents::Attached attached(int n, std::uint64_t size = 2048) {
    return {.document_id = id(n),
            .matter_id = id(1),
            .title = "Lease.pdf",
            .kind = documents::DocumentKind::kDocx,
            .source_path = "leases/Lease.docx",
            .size_bytes = size,
            .attached_at = at("2025-03-01T09:15:00.000001Z")};
  }
  // The paragraph has no clause number, to show how an absent field is serialized. Only the text
  // varies between calls, and it tells one extraction from another.
  documents::Extraction extraction(std::string text) {
    return {.page_count = 2,
            .outcome = documents::TextOutcome{.paragraphs = {{.page = 1,
                                                              .index = 0,
                                                              .clause_number = std::nullopt,
                                                              .text = std::move(text)}}},
            .extracted_at = at("2025-03-01T10:00:00Z")};
  }
};

TEST_F(DocumentRows, EachEventWritesItsColumns) {
  ASSERT_APPLIED(document(attached(5)));
  // The two closing NULLs are extraction_event and extraction_json, which stay empty until an
  // Extracted event fills them.
  EXPECT_EQ(value("SELECT * FROM documents"),
            id_text(5) + "|" + id_text(1) +
                "|Lease.pdf|\"docx\"|leases/Lease.docx|2048|2025-03-01T09:15:00.000001+00:00|NULL|"
                "NULL");
  // The number 2048 and the text 2048 look alike once read back as a string, so the storage type
  // is checked separately.
  EXPECT_EQ(value("SELECT typeof(size_bytes) FROM documents"), "integer");

  ASSERT_APPLIED(document(documents::Extracted{id(5), extraction("first"), {}}));
  // The extraction is named by the event that recorded it.
  auto second = append<documents::DocumentEventCodec>(
      d::document_stream_id(id(5)), documents::Extracted{id(5), extraction("second"), {}});
  // The event is appended by hand here because its id is needed below to compare with
  // extraction_event.
  ASSERT_APPLIED(apply_document_event(writer(), second));
  EXPECT_EQ(value("SELECT extraction_event FROM documents"), second.id.to_string());
  EXPECT_EQ(value("SELECT extraction_json FROM documents"),
            documents::serialize_extraction(extraction("second")));
  // The JSON is spelled out as well, since the comparison with serialize_extraction would still
  // pass if the writer and the expectation changed format together. The missing clause number is
  // left out instead of written as null, and the time ends in Z, unlike the time columns.
  EXPECT_EQ(value("SELECT extraction_json FROM documents"),
            R"({"pageCount":2,"outcome":{"type":"text","paragraphs":[{"page":1,"index":0,)"
            R"("text":"second"}]},"extractedAt":"2025-03-01T10:00:00Z"})");

  // Attached again under the same id: the extraction is gone.
  ASSERT_APPLIED(document(attached(5)));
  EXPECT_EQ(value("SELECT extraction_event, extraction_json FROM documents"), "NULL|NULL");

  ASSERT_APPLIED(document(documents::Detached{id(5), {}}));
  EXPECT_TRUE(rows("SELECT * FROM documents").empty());
  // Extracting a detached document changes nothing.
  ASSERT_APPLIED(document(documents::Extracted{id(5), extraction("late"), {}}));
  EXPECT_TRUE(rows("SELECT * FROM documents").empty());
}

TEST_F(DocumentRows, SizesBeyondTheSignedRangeAreRefused) {
  // This is 9223372036854775807, the largest value a signed 64-bit integer holds. It is kept
  // unsigned so that adding one below gives 9223372036854775808 without overflow.
  const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  ASSERT_APPLIED(document(attached(6, largest)));
  EXPECT_EQ(value("SELECT size_bytes FROM documents"), std::to_string(largest));

  Result<void> refused = document(attached(7, largest + 1));
  EXPECT_EQ(error_of(refused), "out of range integral type conversion attempted");
  EXPECT_TRUE(refused.error().is(ReadModelError::kIntegerConversion));
  // The refused document leaves no partial row behind, and document 6 stays.
  EXPECT_EQ(rows("SELECT id FROM documents"), std::vector<std::string>{id_text(6)});
}

// Applying a stream in one call must end in the same rows and the same error as applying its
// events singly. The single-event path is the reference, so no expected rows are written out by
// hand.
TEST_F(DocumentRows, AStreamAtOnceLeavesTheRowsOfItsEventsOneByOne) {
  using Events = std::vector<documents::DocumentEvent>;
  const auto extracted = [&](int n, std::string text) -> documents::DocumentEvent {
    return documents::Extracted{id(n), extraction(std::move(text)), {}};
  };
  const auto detached = [](int n) -> documents::DocumentEvent {
    return documents::Detached{id(n), {}};
  };
  const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  struct Case {
    std::string name;
    Events events;
  };
  // Document 7 has a row from an earlier stream before each case.
  const std::vector<Case> cases{
      {"attached then extracted, as the log holds them", {attached(5), extracted(5, "a")}},
      {"extracted twice", {attached(5), extracted(5, "a"), extracted(5, "b")}},
      {"two documents interleaved, one detached and extracted late",
       {attached(5), attached(6), extracted(6, "a"), extracted(5, "b"), detached(6),
        extracted(6, "late")}},
      {"attached again drops the extraction",
       {attached(5), extracted(5, "a"), attached(5), extracted(5, "c")}},
      {"attached again, not extracted since", {attached(5), extracted(5, "a"), attached(5)}},
      {"a row of another stream", {extracted(7, "a"), attached(5), detached(7), extracted(7, "b")}},
      {"another stream's row attached again", {attached(7), extracted(7, "a")}},
      {"detached before its extraction", {attached(5), detached(5), extracted(5, "a")}},
      {"extracted before it is attached", {extracted(5, "a"), attached(5), extracted(5, "b")}},
      {"a size out of range stops the stream",
       {attached(5), extracted(5, "a"), attached(8, largest + 1), extracted(8, "b"),
        extracted(5, "c")}},
  };
  // Including rowid makes the comparison notice rows that were inserted in another order or
  // replaced where the other path kept them, even when their visible columns agree.
  const std::string all_rows = "SELECT rowid, * FROM documents ORDER BY rowid";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM documents");
    ASSERT_APPLIED(document(attached(7)));
    const std::vector<std::string> before = rows(all_rows);
    std::vector<store::StoredEvent<documents::DocumentEvent>> stored;
    // The events are appended once and both paths apply the same stored copies, so the event ids
    // written to extraction_event can match. They go to the stream of document 5 even when they
    // concern document 6, 7 or 8.
    for (const documents::DocumentEvent& event : c.events) {
      stored.push_back(append<documents::DocumentEventCodec>(d::document_stream_id(id(5)), event));
    }
    // For cases without a failure this must equal the text error_of gives for a successful result,
    // because the two are compared below.
    std::string one_by_one_error = "(no error)";
    for (const auto& event : stored) {
      Result<void> done = apply_document_event(writer(), event);
      if (!done) {
        one_by_one_error = error_of(done);
        // Later events must not be applied after a failure. In the size case, document 5 keeps
        // extraction "a", document 8 gets no row, and "b" and "c" are not reached.
        break;
      }
    }
    const std::vector<std::string> one_by_one = rows(all_rows);

    exec("DELETE FROM documents");
    ASSERT_APPLIED(document(attached(7)));
    // Both paths must start from identical rows, rowid included, or a difference at the end would
    // say nothing about the batch.
    ASSERT_EQ(rows(all_rows), before);
    // This check does not stop the test on failure, so the rows are compared even when the errors
    // differ.
    EXPECT_EQ(error_of(apply_document_events(writer(), stored)), one_by_one_error);
    EXPECT_EQ(rows(all_rows), one_by_one);
  }
}

}  // namespace
}  // namespace pelr::readmodel::testing
