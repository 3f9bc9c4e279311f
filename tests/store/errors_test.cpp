// The store's error texts and the records' own forms.

#include "store_test_support.h"

namespace pelr::store::testing {
namespace {

using namespace std::string_literals;

// Pins the exact wording of the store's errors and records, so that a changed text shows up as a
// failing test. Each error test builds a value, then compares its message and its kind and, for
// errors made from a record, the typed payload that travels with them. The error tables run one
// set of checks over many rows, so another case needs only another row. The last test turns to the
// envelope built around a new event. The tests open no store and share no state.
TEST(ConcurrencyConflictRecord, MessageAndDiagnosticForm) {
  ConcurrencyConflict conflict{"s-1", 3, 5};
  EXPECT_EQ(conflict.message(),
            "concurrency conflict on stream 's-1': expected version 3 but next available version "
            "is 5");
  EXPECT_EQ(conflict.diagnostic(),
            "ConcurrencyConflict { stream_id: \"s-1\", expected: 3, actual: 5 }");

  Error error = concurrency_conflict_error(conflict);
  EXPECT_TRUE(error.is(EventStoreError::kConcurrencyConflict));
  EXPECT_EQ(error.message(), conflict.message());
  // Stops the test here if the payload is absent, because the next line dereferences the pointer.
  ASSERT_NE(error.payload<ConcurrencyConflict>(), nullptr);
  EXPECT_EQ(*error.payload<ConcurrencyConflict>(), conflict);

  // The largest version, 2^32 - 1, must print as an unsigned number; taken as a signed 32-bit
  // value it would read -1.
  ConcurrencyConflict large{"x", kMaxVersion, 0};
  EXPECT_EQ(large.message(),
            "concurrency conflict on stream 'x': expected version 4294967295 but next available "
            "version is 0");
}

TEST(StoreErrors, FixedMessages) {
  struct Case {
    Error error;
    EventStoreError kind;
    std::string message;
  };
  // Two rows share kVersionOverflow but differ in text, so the kind alone does not tell them
  // apart. The last row shows that a database message passes through unchanged.
  for (const Case& c : std::vector<Case>{
           {batch_too_large_error(), EventStoreError::kBatchTooLarge,
            "Stream version overflow: batch size would exceed u32::MAX"},
           {stream_exists_error(), EventStoreError::kStreamExists,
            "Expected no stream but stream exists"},
           {version_overflow_error(), EventStoreError::kVersionOverflow,
            "Stream version overflow: would exceed u32::MAX"},
           {stream_version_overflow_error("matter-1"), EventStoreError::kVersionOverflow,
            "Stream version overflow for stream matter-1"},
           {database_error("disk I/O error"), EventStoreError::kDatabase, "disk I/O error"},
       }) {
    EXPECT_TRUE(c.error.is(c.kind)) << c.message;
    EXPECT_EQ(c.error.message(), c.message);
  }
}

TEST(RowDecodeErrors, MessagesQuoteTheStoredText) {
  // The cause shared by the rows below: its text ends each message and becomes the quoted source
  // in each diagnostic.
  Error reason(TimeParseError::kMissingOffset, "premature end of input");
  struct Case {
    RowDecodeError error;
    std::string message;
    std::string diagnostic;
  };
  // A row without a value loses the value part in both forms. The s suffix on the last value keeps
  // its embedded NUL; as a plain C string it would end there and lose the "c".
  for (const Case& c : std::vector<Case>{
           {{RowDecodeError::Variant::kUuidParse, "id", "not-a-uuid", reason},
            "failed to parse UUID for field 'id' (value: \"not-a-uuid\"): premature end of input",
            "UuidParse { field: \"id\", value: \"not-a-uuid\", source: \"premature end of "
            "input\" }"},
           {{RowDecodeError::Variant::kJsonDeserialize, "data", std::nullopt, reason},
            "failed to deserialize JSON for field 'data': premature end of input",
            "JsonDeserialize { field: \"data\", source: \"premature end of input\" }"},
           {{RowDecodeError::Variant::kDateTimeParse, "created_utc", "a \"b\"\\\t\r\n\0c"s, reason},
            "failed to parse datetime for field 'created_utc' (value: \"a "
            "\\\"b\\\"\\\\\\t\\r\\n\\0c\"): "
            "premature end of input",
            "DateTimeParse { field: \"created_utc\", value: \"a \\\"b\\\"\\\\\\t\\r\\n\\0c\", "
            "source: "
            "\"premature end of input\" }"},
       }) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.diagnostic(), c.diagnostic);
    Error error = row_decode_error(c.error);
    EXPECT_TRUE(error.is(EventStoreError::kRowDecode));
    EXPECT_EQ(error.message(), c.message);
    ASSERT_NE(error.payload<RowDecodeError>(), nullptr);
    EXPECT_EQ(error.payload<RowDecodeError>()->field, c.error.field);
  }
}

TEST(Envelope, NameFromTheCodecAndNoMetadata) {
  // The correlation id is left empty and the causation id set, so swapping the two would fail the
  // checks below.
  NewEvent<NoteEvent> event =
      build_event_envelope<NoteEventCodec>(id(1), std::nullopt, id(2), note("x"));
  EXPECT_EQ(event.id, id(1));
  EXPECT_EQ(event.name, "note");
  EXPECT_EQ(event.data, note("x"));
  EXPECT_FALSE(event.correlation_id);
  EXPECT_EQ(event.causation_id, id(2));
  EXPECT_FALSE(event.metadata);
}

}  // namespace
}  // namespace pelr::store::testing
