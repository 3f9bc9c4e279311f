/*
 * Builds the activity list from the event streams and writes it as JSON. list_activity runs gather
 * once for each stream prefix; gather decodes every stream it finds with the codec it was given,
 * and the decoded event type selects the describe overload that words the entry. All runs append
 * to one vector, which is sorted and cut only after the last of them. Nothing is kept between
 * calls.
 */
#include "settings/activity.h"

#include <algorithm>

#include "base/json/writer.h"
#include "domain/chat/chat_event.h"
#include "domain/documents/document_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/matters/matter_event.h"
#include "domain/overloaded.h"
#include "store/list.h"
#include "store/read.h"

namespace pelr::settings {

namespace {

namespace matters = domain::matters;
namespace documents = domain::documents;
namespace drafting = domain::drafting;
namespace chat = domain::chat;
using domain::overloaded;

// What one event says on the list: its kind, subject and matter (the
// stream's own matter where the stream id carries one).
struct Described {
  // The describe overloads fill these members by position, so their order matters. Members left
  // out of the braces stay empty.
  std::string kind;
  std::optional<std::string> subject;
  std::optional<Uuid> matter_id;
};

Described describe(const matters::MatterEvent& event, const std::optional<Uuid>& stream_matter) {
  Described d =
      std::visit(overloaded{[](const matters::MatterCreated& e) {
                              return Described{"matterCreated", e.title};
                            },
                            [](const matters::DirectoryTrusted& e) {
                              return Described{"folderTrusted", e.path};
                            },
                            [](const matters::Closed&) { return Described{"matterClosed"}; },
                            [](const matters::DetailsEdited& e) {
                              return Described{"matterEdited", e.title};
                            },
                            [](const matters::Reopened&) { return Described{"matterReopened"}; },
                            [](const matters::Deleted&) { return Described{"matterDeleted"}; }},
                 event);
  // Set once for all cases, because the matter comes from the stream id and not from the event. It
  // is empty when the id did not parse, and the entry is then listed without a matter.
  d.matter_id = stream_matter;
  return d;
}

// Only Attached carries a matter id, so entries for Detached and Extracted have none. The unnamed
// parameter is unused and lets gather call every overload the same way.
Described describe(const documents::DocumentEvent& event, const std::optional<Uuid>&) {
  return std::visit(
      overloaded{[](const documents::Attached& e) {
                   return Described{"documentAttached", e.title, e.matter_id};
                 },
                 [](const documents::Detached&) { return Described{"documentDetached"}; },
                 [](const documents::Extracted&) { return Described{"documentRead"}; }},
      event);
}

// Only Created gives a matter here. Later events of the same draft are not matched back to it, so
// their entries have no matter id.
Described describe(const drafting::DraftEvent& event, const std::optional<Uuid>&) {
  return std::visit(
      overloaded{[](const drafting::Created& e) {
                   return Described{"draftCreated", e.title, e.matter_id};
                 },
                 [](const drafting::BriefSet&) { return Described{"draftBriefSet"}; },
                 [](const drafting::SectionAdded& e) {
                   return Described{"sectionAdded", e.section.title};
                 },
                 [](const drafting::SectionRemoved&) { return Described{"sectionRemoved"}; },
                 [](const drafting::SectionEdited& e) {
                   return Described{"sectionEdited", e.title};
                 },
                 [](const drafting::SectionStarted&) { return Described{"sectionStarted"}; },
                 [](const drafting::SectionDrafted&) { return Described{"sectionDrafted"}; },
                 [](const drafting::SectionTextEdited&) { return Described{"sectionFilledIn"}; },
                 [](const drafting::SectionFailed&) { return Described{"sectionFailed"}; },
                 [](const drafting::Deleted&) { return Described{"draftDeleted"}; }},
      event);
}

Described describe(const chat::ChatEvent&, const std::optional<Uuid>& stream_matter) {
  // A turn and a thread's deletion read alike: something was said in chat.
  return Described{"chatTurn", std::nullopt, stream_matter};
}

// Appends an entry for each event of every stream under `prefix`.
// `matter_from_id`: whether the stream id carries the matter's id.
template <class Codec>
void gather(const store::SqlEventStore& store, std::string_view prefix, bool matter_from_id,
            std::vector<ActivityEntry>& entries) {
  Result<std::vector<store::StreamInfo>> streams =
      store::read_streams(store, store::StreamsReadFilter::id_prefix(std::string(prefix)));
  // Entries gathered for earlier prefixes stay, and the caller goes on with the next prefix. In
  // the loop below, a stream that cannot be read likewise costs only its own entries.
  if (!streams) return;
  for (const store::StreamInfo& stream : *streams) {
    // Parsed once for each stream, since all its events share the result.
    const std::optional<Uuid> stream_matter =
        matter_from_id ? uuid_from_stream_id(stream.id, prefix) : std::nullopt;
    auto events = store::read_stream<Codec>(store, stream.id, store::StreamReadRange::all());
    if (!events) continue;
    for (auto& stored : *events) {
      Described d = describe(stored.data, stream_matter);
      entries.push_back({.id = stored.id,
                         .matter_id = d.matter_id,
                         .kind = std::move(d.kind),
                         .subject = std::move(d.subject),
                         .at = stored.created_utc});
    }
  }
}

}  // namespace

std::optional<Uuid> uuid_from_stream_id(std::string_view stream_id, std::string_view prefix) {
  // This has to come before the substr, which throws when the prefix is longer than the id.
  if (!stream_id.starts_with(prefix)) return std::nullopt;
  Result<Uuid> id = Uuid::parse(stream_id.substr(prefix.size()));
  if (!id) return std::nullopt;
  return *id;
}

std::vector<ActivityEntry> list_activity(const store::SqlEventStore& store) {
  std::vector<ActivityEntry> entries;
  // Prefix, codec and flag belong together: the codec must decode the events stored under that
  // prefix, and the flag may be true only where the text after the prefix is the matter's UUID.
  gather<matters::MatterEventCodec>(store, "matter-", true, entries);
  gather<documents::DocumentEventCodec>(store, "document-", false, entries);
  gather<drafting::DraftEventCodec>(store, "draft-", false, entries);
  gather<chat::ChatEventCodec>(store, "chat-", true, entries);
  // The comparison must stay strict. With >= two entries of the same instant would each sort
  // before the other, which std::stable_sort does not allow.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ActivityEntry& a, const ActivityEntry& b) { return a.at > b.at; });
  // The cut has to follow the sort, because until then the entries are grouped by prefix and the
  // newest may sit at the end. 350 entries become 200, while 40 stay 40.
  if (entries.size() > kActivityLimit) entries.resize(kActivityLimit);
  return entries;
}

std::string activity_json(const std::vector<ActivityEntry>& entries) {
  json::Writer w;
  w.begin_array();
  for (const ActivityEntry& entry : entries) {
    w.begin_object();
    w.key("id");
    w.string(entry.id.to_string());
    // Key and value are written under the same test, since a key without a value would break the
    // object.
    if (entry.matter_id) {
      w.key("matterId");
      w.string(entry.matter_id->to_string());
    }
    w.key("kind");
    w.string(entry.kind);
    if (entry.subject) {
      w.key("subject");
      w.string(*entry.subject);
    }
    w.key("at");
    w.string(entry.at.to_rfc3339());
    w.end_object();
  }
  w.end_array();
  return w.take();
}

}  // namespace pelr::settings
