// Rehydrating an aggregate: the folded state and the version to append at.

#include "store_test_support.h"

namespace pelr::store::testing {
namespace {

class Rehydrate : public StoreTest {
 protected:
  Result<Rehydrated<NoteAggregate>> rehydrate(std::string_view stream) {
    return rehydrate_aggregate<NoteAggregate>(*store_, stream);
  }
};

PELR_ON_BOTH_DATABASES(Rehydrate);

TEST_P(Rehydrate, ExpectedVersionFollowsTheLastEvent) {
  ASSERT_TRUE(append("one", ExpectedVersion::no_stream(), new_notes(1, 1)));
  // Ids run from 10 to 51 and versions from 0 to 41, so the next append is expected at 42.
  ASSERT_TRUE(append("many", ExpectedVersion::no_stream(), new_notes(10, 42)));
  // One event, at the version below the top: the count does not matter.
  seed_head("high", kMaxVersion - 2);
  // This single event lands at kMaxVersion - 1, so the expected version is kMaxVersion although
  // one note was folded: it is the last event's version plus one.
  ASSERT_TRUE(append("high", ExpectedVersion::any(), new_notes(60, 1)));

  struct Case {
    std::string stream;
    ExpectedVersion expected;
    int notes;
  };
  for (const Case& c : std::vector<Case>{
           {"empty", ExpectedVersion::no_stream(), 0},
           {"one", ExpectedVersion::exact(1), 1},
           {"many", ExpectedVersion::exact(42), 42},
           {"high", ExpectedVersion::exact(kMaxVersion), 1},
       }) {
    Result<Rehydrated<NoteAggregate>> r = rehydrate(c.stream);
    ASSERT_TRUE(r) << c.stream << ": " << r.error().message();
    EXPECT_EQ(r->expected, c.expected) << c.stream;
    EXPECT_EQ(r->state.notes, c.notes) << c.stream;
  }
}

TEST_P(Rehydrate, FoldsEveryEventInOrderAndItsVersionAppends) {
  std::vector<NewEvent<NoteEvent>> events;
  events.push_back(
      build_event_envelope<NoteEventCodec>(id(1), std::nullopt, std::nullopt, {"opened", ""}));
  events.push_back(new_note(2, "first"));
  ASSERT_TRUE(append("s", ExpectedVersion::no_stream(), std::move(events)));
  ASSERT_TRUE(append("s", ExpectedVersion::exact(2), {new_note(3, "second")}));

  Result<Rehydrated<NoteAggregate>> r = rehydrate("s");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->state.open);
  // The opened event sets the flag but adds no text, since the aggregate collects text from noted
  // events only. The two texts come from separate appends, so this also checks their order.
  EXPECT_EQ(r->state.texts, (std::vector<std::string>{"first", "second"}));

  // The expected version of a rehydration is what the next append carries.
  EXPECT_TRUE(append("s", r->expected, {new_note(4)}));
  // The same expectation is stale now: note 4 has taken version 3, so a second append carrying
  // exact(3) must be refused.
  EXPECT_FALSE(append("s", r->expected, {new_note(5)}));
}

TEST_P(Rehydrate, FailsWhenNoEventCanFollowOrARowDoesNotRead) {
  seed_head("full", kMaxVersion - 1);
  // The append itself succeeds and takes kMaxVersion. The rehydration is what fails, because no
  // higher version is left for a next event.
  ASSERT_TRUE(append("full", ExpectedVersion::any(), new_notes(1, 1)));
  Result<Rehydrated<NoteAggregate>> full = rehydrate("full");
  ASSERT_FALSE(full);
  EXPECT_TRUE(full.error().is(EventStoreError::kVersionOverflow));
  EXPECT_EQ(full.error().message(), "Stream version overflow for stream full");

  ASSERT_TRUE(append("broken", ExpectedVersion::no_stream(), new_notes(10, 3)));
  // Damages the middle one of three rows. The codec matches type names by case, so "Closed" is
  // unknown to it, and the good event at version 0 must not come back as a partly folded state.
  exec(
      "UPDATE pellarion_events SET data = '{\"type\":\"Closed\",\"text\":\"\"}' WHERE version = 1 "
      "AND stream_id = 'broken'");
  Result<Rehydrated<NoteAggregate>> broken = rehydrate("broken");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is(EventStoreError::kRowDecode));
  EXPECT_TRUE(broken.error().message().starts_with(
      "failed to deserialize JSON for field 'data': unknown variant `Closed`"))
      << broken.error().message();
}

}  // namespace
}  // namespace pelr::store::testing
