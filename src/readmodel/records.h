#pragma once

// The records the read queries build from read rows. The chat turn
// (domain::chat::ChatMessage) and the table records (domain::tabular::
// TabularTable, TabularCell, TabularGrid) are the domain's, shared with the
// subsystems that carry them; these are the rest. Their JSON forms belong to
// the commands that return them.
//
// A decoder takes what is stored and checks no domain rule between fields.
// Plain values; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/documents/document_kind.h"
#include "domain/documents/extraction.h"
#include "domain/drafting/draft_section.h"
#include "domain/generation_state.h"
#include "domain/matters/jurisdiction.h"
#include "domain/matters/matter_status.h"
#include "domain/tabular/tabular_column.h"
#include "domain/workflows/playbook_origin.h"

namespace pelr::readmodel {

struct Matter {
  Uuid id;
  std::string matter_number;
  std::string title;
  std::string client;
  domain::matters::Jurisdiction governing_law = domain::matters::Jurisdiction::kIndia;
  std::vector<domain::matters::Jurisdiction> jurisdictions;  // in stored order
  domain::matters::MatterStatus status = domain::matters::MatterStatus::kActive;
  UtcTime opened_on;
  UtcTime last_activity;                    // the opening, or the last edit of the details
  std::optional<std::string> trusted_root;  // as given when trusted; may be empty
  friend bool operator==(const Matter&, const Matter&) = default;
};

struct Document {
  Uuid id;
  Uuid matter_id;
  std::string title;
  domain::documents::DocumentKind kind = domain::documents::DocumentKind::kPdf;
  std::string source_path;  // as recorded when attached
  std::uint64_t size_bytes = 0;
  UtcTime attached_at;
  std::optional<domain::documents::Extraction> extraction;  // the latest one
  friend bool operator==(const Document&, const Document&) = default;
};

// A documents row as stored: the document without its extraction, and the
// extraction's JSON text as the column holds it, for answers that pass it on
// unread.
struct StoredDocument {
  Document document;  // extraction always absent
  std::optional<std::string> extraction_json;
};

// A documents row's id and title alone.
struct DocumentTitle {
  Uuid id;
  std::string title;
};

struct Workflow {
  Uuid id;
  std::string name;
  std::string body;
  std::vector<domain::tabular::TabularColumn> columns;  // in stored order
  domain::workflows::PlaybookOrigin origin;
  UtcTime created_at;
  UtcTime updated_at;
  friend bool operator==(const Workflow&, const Workflow&) = default;
};

struct Draft {
  Uuid id;
  Uuid matter_id;
  std::string title;
  // Without its outer white space; absent when none was set or it was blank.
  std::optional<std::string> brief;
  std::vector<domain::drafting::DraftSection> sections;  // by position, then section id
  UtcTime created_at;
  UtcTime updated_at;  // the last brief or section change
  friend bool operator==(const Draft&, const Draft&) = default;
};

// The generated content of one section: its last outcome.
struct SectionContent {
  Uuid section_id;
  domain::GenerationState state = domain::GenerationState::kPending;
  std::optional<std::string> text;
  std::optional<std::string> error;
  friend bool operator==(const SectionContent&, const SectionContent&) = default;
};

// A draft with every content row stored for it, in no defined order (a row of
// a section no longer in the draft included).
struct DraftWithContent {
  Draft draft;
  std::vector<SectionContent> contents;
  friend bool operator==(const DraftWithContent&, const DraftWithContent&) = default;
};

// A document, draft or table whose matter row is missing, as the orphan
// sweep's queries select it.
struct OrphanRow {
  Uuid orphan_id;
  Uuid matter_id;
  friend bool operator==(const OrphanRow&, const OrphanRow&) = default;
};

}  // namespace pelr::readmodel
