// Reading a stream: version ranges, and the strict decoding of stored rows.

#include "store_test_support.h"

namespace pelr::store::testing {
namespace {

// One stored row, as the tests write it directly.
struct Row {
  std::string id;
  std::optional<std::string> correlation_id;
  std::optional<std::string> causation_id;
  // The defaults from here down all decode, so a case that changes one field tests that field
  // alone. This text reads back as note("stored").
  std::string data = R"({"type":"noted","text":"stored"})";
  std::optional<std::string> metadata;
  std::string created_utc = "2025-03-01T09:15:00+00:00";
  std::string name = "note";
};

class Read : public StoreTest {
 protected:
  // Writes the nine columns by position, past the store's own append, so a version can be negative
  // or above 4294967295 and the text need not decode. No head row goes into pellarion_streams. A
  // failed ASSERT ends this helper only; the calling test goes on.
  void seed(std::string_view stream, std::int64_t version, const Row& row) {
    std::unique_ptr<SqlStatement> insert =
        prepare("INSERT INTO pellarion_events VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ASSERT_TRUE(insert);
    // An absent value is bound as NULL, while an empty string stays an empty string; the two
    // decode differently for metadata. A failed ASSERT in here leaves only the lambda.
    auto text_or_null = [&](int index, const std::optional<std::string>& text) {
      ASSERT_TRUE(text ? insert->bind_text(index, *text) : insert->bind_null(index));
    };
    ASSERT_TRUE(insert->bind_text(1, row.id));
    text_or_null(2, row.correlation_id);
    text_or_null(3, row.causation_id);
    ASSERT_TRUE(insert->bind_text(4, stream));
    ASSERT_TRUE(insert->bind_int64(5, version));
    ASSERT_TRUE(insert->bind_text(6, row.name));
    ASSERT_TRUE(insert->bind_text(7, row.data));
    text_or_null(8, row.metadata);
    ASSERT_TRUE(insert->bind_text(9, row.created_utc));
    // Stepping is what runs the insert. The check is on the Result, not on the bool inside it,
    // which tells whether a row came back and is false for a plain INSERT.
    Result<bool> done = insert->step();
    ASSERT_TRUE(done) << done.error().message();
  }

  static std::vector<std::uint32_t> versions(
      const Result<std::vector<StoredEvent<NoteEvent>>>& events) {
    std::vector<std::uint32_t> out;
    // A failed read becomes {999}, a version no test here expects, so it cannot pass for an empty
    // stream, which gives an empty list.
    if (!events) return {999};
    for (const auto& event : *events) out.push_back(event.version);
    return out;
  }
};

PELR_ON_BOTH_DATABASES(Read);

TEST_P(Read, VersionRanges) {
  ASSERT_TRUE(append("s", ExpectedVersion::no_stream(), new_notes(1, 6)));
  // A head row with no events behind it puts the stream just below the top version. The next
  // append then takes kMaxVersion itself, and exact(kMaxVersion) fits because it names the version
  // the next event gets, not the last one stored.
  seed_head("top", kMaxVersion - 1);
  ASSERT_TRUE(append("top", ExpectedVersion::exact(kMaxVersion), new_notes(20, 1)));

  using V = std::vector<std::uint32_t>;
  struct Case {
    std::string stream;
    StreamReadRange range;
    V expected;
  };
  for (const Case& c : std::vector<Case>{
           {"s", StreamReadRange::all(), V{0, 1, 2, 3, 4, 5}},
           {"s", StreamReadRange::up_to(0), V{0}},
           {"s", StreamReadRange::up_to(kMaxVersion), V{0, 1, 2, 3, 4, 5}},
           {"s", StreamReadRange::from(3), V{3, 4, 5}},
           {"s", StreamReadRange::from(kMaxVersion), V{}},
           {"top", StreamReadRange::from(kMaxVersion), V{kMaxVersion}},
           {"top", StreamReadRange::all(), V{kMaxVersion}},
           {"s", StreamReadRange::between(5, 3), V{}},
           {"s", StreamReadRange::between(2, 2), V{2}},
           {"s", StreamReadRange::between(1, 3), V{1, 2, 3}},
           {"missing", StreamReadRange::all(), V{}},
       }) {
    // Both bounds are inclusive: between(1, 3) gives 1, 2, 3. A reversed range such as between(5,
    // 3) and a missing stream give an empty list and not an error, which versions() would show as
    // 999.
    EXPECT_EQ(versions(read(c.stream, c.range)), c.expected)
        << c.stream << " [" << c.range.lower() << ", " << c.range.upper() << "]";
  }
}

TEST_P(Read, StoredFormsThatReadBack) {
  const Uuid event_id = id(7);
  struct Case {
    Row row;
    std::optional<Uuid> correlation_id;
    // Two kinds of empty are kept apart: a NULL column gives nullopt, while the JSON text null,
    // even with spaces around it, gives a Metadata value.
    std::optional<Metadata> metadata;
    std::string created_utc;  // as the store writes it back
  };
  for (const Case& c : std::vector<Case>{
           {{.id = "00000000-0000-4000-8000-000000000007"},
            std::nullopt,
            std::nullopt,
            "2025-03-01T09:15:00+00:00"},
           {{.id = "00000000-0000-4000-8000-000000000007",
           .correlation_id = "{00000000-0000-4000-8000-000000000007}"},
            event_id,
            std::nullopt,
            "2025-03-01T09:15:00+00:00"},
           {{.id = "URN:UUID:00000000-0000-4000-8000-000000000007"},
            std::nullopt,
            std::nullopt,
            ""},
           {{.id = "00000000000040008000000000000007", .metadata = " null "},
            std::nullopt,
            Metadata{},
            "2025-03-01T09:15:00+00:00"},
           {{.id = "urn:uuid:00000000-0000-4000-8000-000000000007",
           .created_utc = "2025-03-01 09:15:00z"},
            std::nullopt,
            std::nullopt,
            "2025-03-01T09:15:00+00:00"},
           {{.id = "00000000-0000-4000-8000-000000000007",
           .created_utc = "2025-03-01T11:15:00+02:00"},
            std::nullopt,
            std::nullopt,
            "2025-03-01T09:15:00+00:00"},
           {{.id = "00000000-0000-4000-8000-000000000007",
           .created_utc = "2025-03-01T09:15:00.123456789123+00:00"},
            std::nullopt,
            std::nullopt,
            "2025-03-01T09:15:00.123456789+00:00"},
           {{.id = "00000000-0000-4000-8000-00000000000A", .metadata = "null"},
            std::nullopt,
            Metadata{},
            "2025-03-01T09:15:00+00:00"},
       }) {
    exec("DELETE FROM pellarion_events");
    seed("s", 0, c.row);
    auto events = read("s");
    // A case without an expected time is one whose read must fail; it skips the checks on a
    // decoded event.
    if (c.created_utc.empty()) {
      // "URN:UUID:" is not one of the accepted prefixes.
      ASSERT_FALSE(events) << c.row.id;
      EXPECT_TRUE(events.error().is(EventStoreError::kRowDecode));
      continue;
    }
    ASSERT_TRUE(events) << c.row.id << ": " << events.error().message();
    ASSERT_EQ(events->size(), 1u);
    const StoredEvent<NoteEvent>& event = events->front();
    EXPECT_EQ(event.id, *Uuid::parse(c.row.id));
    EXPECT_EQ(event.correlation_id, c.correlation_id);
    EXPECT_EQ(event.metadata, c.metadata);
    // The time is compared as written at offset +00:00: 11:15 at +02:00 comes back as 09:15, and
    // of the twelve-digit fraction .123456789123 the first nine digits stay.
    EXPECT_EQ(event.created_utc.to_rfc3339_offset(), c.created_utc);
    EXPECT_EQ(event.data, note("stored"));
  }
  // Upper-case hex reads as the same id, written back in lower case.
  EXPECT_EQ(Uuid::parse("00000000-0000-4000-8000-00000000000A")->to_string(),
            "00000000-0000-4000-8000-00000000000a");
}

TEST_P(Read, RowsThatDoNotDecodeFailTheWholeRead) {
  const std::string good_id = "00000000-0000-4000-8000-000000000001";
  const std::string bad_id = "00000000-0000-4000-8000-000000000002";
  // The tail of an expected message comes from the parser itself, so these cases fix the text
  // wrapped around it and not the parser's wording. error() is called unchecked, so the text given
  // must be one the parser rejects.
  auto uuid_reason = [](std::string_view text) { return Uuid::parse(text).error().message(); };
  auto time_reason = [](std::string_view text) {
    return UtcTime::parse_rfc3339_strict(text).error().message();
  };
  struct Case {
    Row row;
    std::string message;  // the whole message, or its start when `prefix_only`
    // Set where the message ends in a detail the case does not spell out, such as the column
    // number in a JSON error.
    bool prefix_only = false;
  };
  for (const Case& c : std::vector<Case>{
           {{.id = "not-a-uuid"},
            "failed to parse UUID for field 'id' (value: \"not-a-uuid\"): " +
                uuid_reason("not-a-uuid")},
           {{.id = bad_id, .correlation_id = "x"},
            "failed to parse UUID for field 'correlation_id' (value: \"x\"): " + uuid_reason("x")},
           {{.id = bad_id, .causation_id = "{x}"},
            "failed to parse UUID for field 'causation_id' (value: \"{x}\"): " +
                uuid_reason("{x}")},
           {{.id = bad_id, .data = R"({"type":"Closed","text":""})"},
            "failed to deserialize JSON for field 'data': unknown variant `Closed`, expected one "
            "of `opened`, `noted`, `closed` at line 1 column ",
            true},
           {{.id = bad_id, .data = R"({"type":"noted","text":"a"} x)"},
            "failed to deserialize JSON for field 'data': trailing characters at line 1 column ",
            true},
           {{.id = bad_id, .data = R"({"type":"noted"})"},
            "failed to deserialize JSON for field 'data': missing field `text`"},
           {{.id = bad_id, .metadata = "{}"},
            "failed to deserialize JSON for field 'metadata': invalid type: map, expected unit at "
            "line 1 column ",
            true},
           {{.id = bad_id, .metadata = ""},
            "failed to deserialize JSON for field 'metadata': ",
            true},
           {{.id = bad_id, .created_utc = "2025-03-01T09:15:00"},
            "failed to parse datetime for field 'created_utc' (value: \"2025-03-01T09:15:00\"): " +
                time_reason("2025-03-01T09:15:00")},
           {{.id = bad_id, .created_utc = "2025-03-01T09:15:00UTC"},
            "failed to parse datetime for field 'created_utc' (value: "
            "\"2025-03-01T09:15:00UTC\"): " +
                time_reason("2025-03-01T09:15:00UTC")},
           {{.id = bad_id, .created_utc = "2025-03-01T09:15:00+0000"},
            "failed to parse datetime for field 'created_utc' (value: "
            "\"2025-03-01T09:15:00+0000\"): " +
                time_reason("2025-03-01T09:15:00+0000")},
           // The first failing column wins: the id before the data.
           {{.id = "bad\tid", .data = "not json"},
            "failed to parse UUID for field 'id' (value: \"bad\\tid\"): " + uuid_reason("bad\tid")},
           // The data before the metadata and the time.
           {{.id = bad_id, .data = "[]", .metadata = "{}", .created_utc = "x"},
            "failed to deserialize JSON for field 'data': ",
            true},
       }) {
    exec("DELETE FROM pellarion_events");
    seed("s", 0, {.id = good_id});
    // The bad row sits at version 1 between good rows at 0 and 2, so a read that skipped it, or
    // stopped there with a partial list, would not give the failure expected below.
    seed("s", 1, c.row);
    seed("s", 2, {.id = "00000000-0000-4000-8000-000000000003"});
    auto events = read("s");
    ASSERT_FALSE(events) << c.message;
    EXPECT_TRUE(events.error().is(EventStoreError::kRowDecode)) << c.message;
    if (c.prefix_only) {
      EXPECT_TRUE(events.error().message().starts_with(c.message)) << events.error().message();
    } else {
      EXPECT_EQ(events.error().message(), c.message);
    }
    // The rows around it still read on their own.
    EXPECT_EQ(versions(read("s", StreamReadRange::up_to(0))), std::vector<std::uint32_t>{0});
    EXPECT_EQ(versions(read("s", StreamReadRange::from(2))), std::vector<std::uint32_t>{2});
  }
}

TEST_P(Read, WholeStreamsReadTogetherGiveWhatEachGivesAlone) {
  // Streams of every shape: several events, one, a row that does not decode in
  // the middle, a version outside the range, and more streams than one
  // statement names.
  ASSERT_TRUE(append("a", ExpectedVersion::no_stream(), new_notes(1, 3)));
  ASSERT_TRUE(append("b", ExpectedVersion::no_stream(), new_notes(10, 1)));
  // Two different faults in one stream: version 1 has bad data and version 2 a bad id, so the
  // message tells which row was reported. The ids ending in f01 to f04 cannot collide with those
  // made by id().
  seed("bad", 0, {.id = "00000000-0000-4000-8000-000000000f01"});
  seed("bad", 1, {.id = "00000000-0000-4000-8000-000000000f02", .data = "[]"});
  seed("bad", 2, {.id = "not-a-uuid"});
  // 4294967296 is one above the highest version a range can name, so a whole read of this stream
  // gives just the event at version 1.
  seed("far", 4294967296, {.id = "00000000-0000-4000-8000-000000000f03"});
  seed("far", 1, {.id = "00000000-0000-4000-8000-000000000f04"});
  std::vector<std::string> many;
  // Lists m0 to m69 twice. Only the first round appends, as no_stream() no longer holds in the
  // second; the ids run from 20 to 89, within the limit of id() and clear of those used above.
  for (int i = 0; i < 140; ++i) {
    many.push_back("m" + std::to_string(i % 70));
    if (i < 70) {
      ASSERT_TRUE(append(many.back(), ExpectedVersion::no_stream(), new_notes(20 + i, 1)));
    }
  }
  many.insert(many.begin() + 70, "bad");

  using Ids = std::vector<std::string>;
  for (const Ids& ids : std::vector<Ids>{
           {},
           {"a"},
           {"b", "a"},
           {"a", "missing", "a", "b"},
           {"bad", "a", "far"},
           {"far", "bad", "bad"},
           many,
       }) {
    // There are two layers of result: one for the call as a whole and, inside it, one for each
    // requested name, in request order and with repeats kept. A stream that does not decode fails
    // its own entry only.
    auto together = read_whole_streams<NoteEventCodec>(*store_, ids);
    ASSERT_TRUE(together) << together.error().message();
    ASSERT_EQ(together->size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto alone = read(ids[i]);
      const auto& one = (*together)[i];
      ASSERT_EQ(one.has_value(), alone.has_value()) << ids[i] << " at " << i;
      if (alone) {
        EXPECT_EQ(*one, *alone) << ids[i] << " at " << i;
      } else {
        EXPECT_EQ(one.error().message(), alone.error().message()) << ids[i];
      }
    }
  }
  // The bad stream fails as alone: at its first bad row in version order.
  auto bad = read("bad");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message().starts_with("failed to deserialize JSON for field 'data'"))
      << bad.error().message();
}

TEST_P(Read, StoredVersionsAreTakenAsTheirLow32Bits) {
  // No range reaches a stored version outside 0..4294967295 ...
  seed("s", 4294967296, {.id = "00000000-0000-4000-8000-000000000001"});
  seed("s", -1, {.id = "00000000-0000-4000-8000-000000000002"});
  EXPECT_EQ(versions(read("s")), std::vector<std::uint32_t>{});

  // ... and the row conversion takes the low 32 bits without a range check.
  EventRow row{.id = "00000000-0000-4000-8000-000000000001",
               .version = 4294967296,
               .data = R"({"type":"noted","text":"x"})",
               .created_utc = "2025-03-01T09:15:00Z"};
  auto event = decode_event_row<NoteEventCodec>(row);
  ASSERT_TRUE(event) << event.error().message();
  // 4294967296 is 2 to the power 32, so its low 32 bits are zero.
  EXPECT_EQ(event->version, 0u);
  row.version = -1;
  event = decode_event_row<NoteEventCodec>(row);
  ASSERT_TRUE(event) << event.error().message();
  // In two's complement -1 has every bit set, so its low 32 bits read as 4294967295.
  EXPECT_EQ(event->version, kMaxVersion);
}

TEST_P(Read, ColumnsOfTheWrongTypeAreDatabaseErrors) {
  // SQLite's text columns turn numbers into text on the way in, so only a blob
  // is of the wrong type there. PostgreSQL's columns hold their declared type
  // only, so there the column itself is turned into bytes.
  struct Case {
    std::string column;
    // The eight values after the id, in column order, as an SQL fragment. Used on SQLite only;
    // PostgreSQL gets one fixed row and has the column's type changed.
    std::string values;
  };
  for (const Case& c : std::vector<Case>{
           {"data", "NULL, NULL, 's', 0, 'note', X'7B7D', NULL, 'x'"},
           {"correlation_id", "X'00', NULL, 's', 0, 'note', '{}', NULL, 'x'"},
           {"metadata", "NULL, NULL, 's', 0, 'note', '{}', X'6E756C6C', 'x'"},
       }) {
    // The PostgreSQL branch alters a column's type, which would last into the next case, so the
    // table is dropped. Opening a store of the same name creates it anew, while the reads still go
    // through store_.
    exec("DROP TABLE pellarion_events");
    ASSERT_TRUE(open_event_store(url(), "pellarion", kBroadcastCapacity, clock_));
    if (postgres()) {
      // The row goes in while the columns still take text, and USING then converts what is stored.
      // Its correlation_id, data and metadata are not NULL, so whichever column is changed holds
      // bytes.
      exec(
          "INSERT INTO pellarion_events VALUES ('00000000-0000-4000-8000-000000000001', 'x', "
          "NULL, 's', 0, 'note', '{}', 'null', 'x')");
      exec("ALTER TABLE pellarion_events ALTER COLUMN " + c.column + " TYPE bytea USING " +
           c.column + "::bytea");
    } else {
      exec("INSERT INTO pellarion_events VALUES ('00000000-0000-4000-8000-000000000001', " +
           c.values + ")");
    }
    const std::string message =
        "error reading column \"" + c.column + "\": found BLOB where TEXT was expected";
    auto events = read("s");
    ASSERT_FALSE(events) << message;
    // On PostgreSQL the stored correlation_id 'x' is no UUID, yet the data and metadata cases
    // still expect the database error: column types are checked before that text is decoded.
    EXPECT_TRUE(events.error().is(EventStoreError::kDatabase));
    EXPECT_EQ(events.error().message(), message);
  }
}

TEST_P(Read, NameAndStreamIdAreTheRowsOwn) {
  // The name differs from the codec's own kName, "note", so a read that filled it in from the
  // codec would be caught.
  seed("s", 0, {.id = "00000000-0000-4000-8000-000000000001", .name = "chat"});
  auto events = read("s");
  ASSERT_TRUE(events) << events.error().message();
  EXPECT_EQ(events->at(0).name, "chat");
  EXPECT_EQ(events->at(0).stream_id, "s");
}

}  // namespace
}  // namespace pelr::store::testing
