// Every read of the read model by a parent id (or by a matter's number) is a
// search of an index, never a scan of the table: a data room holds thousands
// of documents, and the roster thousands of matters. Where a listing's order
// is the index's own, no sort is built either.

#include <gtest/gtest.h>

#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

class QueryPlans : public ReadModelTest {
 protected:
  // The plan's detail lines, one per step.
  std::vector<std::string> plan(std::string_view sql) {
    std::vector<std::string> details;
    for (const std::string& row : rows("EXPLAIN QUERY PLAN " + std::string(sql))) {
      details.push_back(row.substr(row.rfind('|') + 1));
    }
    return details;
  }
};

TEST_F(QueryPlans, ReadsByAParentIdSearchAnIndex) {
  struct Case {
    std::string sql;
    std::string index;      // the index the search goes through
    bool ordered_by_index;  // the listing's order needs no sort of its own
  };
  const std::vector<Case> cases = {
      {"SELECT * FROM documents WHERE matter_id = ? ORDER BY attached_at ASC, id ASC",
       "documents_by_matter", true},
      {"SELECT COUNT(*) FROM documents WHERE matter_id = ?", "documents_by_", true},
      {"SELECT matter_id, COUNT(*) FROM documents GROUP BY matter_id", "documents_by_", true},
      {"SELECT 1 FROM documents WHERE matter_id = ? AND source_path = ? LIMIT 1",
       "documents_by_source", true},
      {"SELECT * FROM chat_messages WHERE matter_id = ? ORDER BY seq ASC",
       "chat_messages_by_matter", true},
      {"DELETE FROM chat_messages WHERE matter_id = ?", "chat_messages_by_matter", true},
      {"SELECT id FROM drafts WHERE matter_id = ? ORDER BY updated_at DESC", "drafts_by_matter",
       true},
      {"SELECT * FROM draft_sections WHERE draft_id = ? ORDER BY position ASC, section_id ASC",
       "sqlite_autoindex_draft_sections", false},
      {"SELECT COALESCE(MAX(position) + 1, 0) FROM draft_sections WHERE draft_id = ?",
       "sqlite_autoindex_draft_sections", true},
      {"SELECT * FROM draft_section_content WHERE draft_id = ?",
       "sqlite_autoindex_draft_section_content", true},
      {"SELECT id FROM tabular_tables WHERE matter_id = ? ORDER BY updated_at DESC",
       "tabular_tables_by_matter", true},
      {"SELECT * FROM tabular_columns WHERE table_id = ? ORDER BY position ASC",
       "sqlite_autoindex_tabular_columns", false},
      {"SELECT * FROM tabular_cells WHERE table_id = ?", "sqlite_autoindex_tabular_cells", true},
      {"SELECT row_document_id FROM tabular_rows WHERE table_id = ? "
       "ORDER BY first_seen ASC, row_document_id ASC",
       "sqlite_autoindex_tabular_rows", false},
      {"SELECT matter_number FROM matters WHERE matter_number >= ? ORDER BY matter_number",
       "matters_by_number", true},
      {"SELECT matter_id, id, applied_events FROM tabular_tables WHERE matter_id = ?",
       "tabular_tables_by_matter", true},
      {"SELECT matter_id, inputs, flagged FROM flagged_citation_counts WHERE matter_id = ?",
       "PRIMARY KEY", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::vector<std::string> steps = plan(c.sql);
    bool searched = false;
    for (const std::string& step : steps) {
      EXPECT_FALSE(step.starts_with("SCAN") && step.find(" INDEX ") == std::string::npos) << step;
      searched = searched || step.find(c.index) != std::string::npos;
      if (c.ordered_by_index) {
        EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << step;
      }
    }
    EXPECT_TRUE(searched) << ::testing::PrintToString(steps);
  }
}

// The flagged counts' inputs take each document's extraction event from the
// index alone: reading the rows would read the extractions' texts, megabytes
// in a data room.
TEST_F(QueryPlans, TheFlaggedCountsReadTheDocumentsIndexAlone) {
  struct Case {
    std::string sql;
    std::string plan;
  };
  const std::vector<Case> cases = {
      {"SELECT matter_id, id, extraction_event FROM documents WHERE matter_id = ? "
       "ORDER BY matter_id, attached_at, id",
       "SEARCH documents USING COVERING INDEX documents_by_matter (matter_id=?)"},
      {"SELECT matter_id, id, extraction_event FROM documents ORDER BY matter_id, attached_at, id",
       "SCAN documents USING COVERING INDEX documents_by_matter"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plan(c.sql), std::vector<std::string>{c.plan}) << c.sql;
  }
}

}  // namespace
}  // namespace pelr::readmodel::testing
