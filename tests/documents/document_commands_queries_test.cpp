// list_documents, get_document and read_document_bytes against a running
// application, and the JSON of byte results.

#include <set>
#include <string>
#include <vector>

#include "document_commands_support.h"
#include "host/byte_array_json.h"

namespace pelr::documents::testing {
namespace {

using host::byte_array_json;

// Adds nothing to the workspace; it only gives these tests a suite name. GoogleTest builds a new
// fixture object for each test, so each one starts with its own scratch folder, application and
// empty matter.
class DocumentQueries : public DocumentWorkspace {};

TEST_F(DocumentQueries, DocumentJsonWithAndWithoutExtraction) {
  put("empty.docx", "");
  Uuid document = attach("empty.docx");
  // The expected text stops where the attachedAt value would begin, because that value comes from
  // the clock. Everything before it is known, so the tests below compare it as a prefix.
  const std::string head = "{\"id\":\"" + document.to_string() + "\",\"matterId\":\"" +
                           matter().to_string() +
                           "\",\"title\":\"empty.docx\",\"kind\":\"docx\",\"sourcePath\":"
                           "\"empty.docx\",\"sizeBytes\":0,\"attachedAt\":\"";
  std::string before = ok("get_document", with_id("documentId", document));
  EXPECT_TRUE(before.starts_with(head)) << before;
  EXPECT_EQ(before.find("extraction"), std::string::npos) << before;

  // A failed outcome is an extraction too.
  ok("extract_document", with_id("documentId", document));
  std::string after = ok("get_document", with_id("documentId", document));
  EXPECT_TRUE(after.starts_with(head)) << after;
  // A file of zero bytes cannot be opened as a .docx, yet extract_document itself succeeds: the
  // failure is stored as the outcome. The match ends after the fixed part of the reason, so the
  // detail that follows it may vary.
  EXPECT_NE(after.find(",\"extraction\":{\"pageCount\":0,\"outcome\":{\"type\":\"failed\","
                       "\"reason\":\"not a readable .docx: "),
            std::string::npos)
      << after;
  // A list entry has the same JSON as get_document gives, extraction included, so a list of one
  // document is that text in brackets.
  EXPECT_EQ(ok("list_documents", with_id("matterId", matter())), "[" + after + "]");
}

// The keys of an object in the order the text gives them.
std::vector<std::string> keys_of(const json::Value& object) {
  std::vector<std::string> keys;
  // The value has to be an object, since the result of as_object is dereferenced unchecked. A
  // vector keeps the order and any repeated key, which a set would hide.
  for (const json::Member& member : *object.as_object()) keys.push_back(member.key);
  return keys;
}

// The keys of a document, its extraction, a text outcome and its paragraphs,
// in their order, as get_document writes them; optional keys only where they
// have a value.
TEST_F(DocumentQueries, ExtractionJsonKeyOrder) {
  using Keys = std::vector<std::string>;
  put_fixture("contract.pdf");
  Uuid document = attach("contract.pdf");
  ok("extract_document", with_id("documentId", document));
  auto read = json::parse(ok("get_document", with_id("documentId", document)));
  ASSERT_TRUE(read);

  EXPECT_EQ(keys_of(*read), (Keys{"id", "matterId", "title", "kind", "sourcePath", "sizeBytes",
                                  "attachedAt", "extraction"}));
  const json::Value& extraction = read->get("extraction");
  EXPECT_EQ(keys_of(extraction), (Keys{"pageCount", "outcome", "extractedAt"}));
  const json::Value& outcome = extraction.get("outcome");
  EXPECT_EQ(keys_of(outcome), (Keys{"type", "paragraphs", "runningHeader", "runningFooter"}));
  // Paragraphs with the same keys in the same order collapse into one entry. The comparison below
  // therefore needs at least one paragraph with a clause number, one without, and no third form.
  std::set<Keys> paragraph_forms;
  for (const json::Value& paragraph : *outcome.get("paragraphs").as_array()) {
    paragraph_forms.insert(keys_of(paragraph));
  }
  EXPECT_EQ(paragraph_forms,
            (std::set<Keys>{{"page", "index", "text"}, {"page", "index", "clauseNumber", "text"}}));
}

TEST_F(DocumentQueries, ListInAttachOrderThenById) {
  // The names are attached in the order c, a, b, so a list sorted by name would put c.pdf last and
  // fail the test.
  for (const char* name : {"c.pdf", "a.pdf", "b.pdf"}) put_fixture("memo.pdf", name);
  Uuid first = attach("c.pdf");
  clock_.freeze();  // the next two within the same instant
  Uuid second = attach("a.pdf");
  Uuid third = attach("b.pdf");

  // The frozen clock gives the second and third documents equal times, so their ids decide. Either
  // id may be the smaller one, hence min and max instead of a fixed order.
  std::vector<std::string> expected{first.to_string(), std::min(second, third).to_string(),
                                    std::max(second, third).to_string()};
  EXPECT_EQ(listed("id"), expected);
}

TEST_F(DocumentQueries, ListOfAMatterWithoutDocumentsOrWithoutARow) {
  // A matter with no documents and an id that belongs to no matter both answer with an empty list,
  // not an error. Only a missing matterId key is refused.
  EXPECT_EQ(ok("list_documents", with_id("matterId", matter())), "[]");
  EXPECT_EQ(ok("list_documents", with_id("matterId", Uuid::new_v4())), "[]");
  EXPECT_EQ(error("list_documents", "{}"),
            "invalid args `matterId` for command `list_documents`: command list_documents "
            "missing required key matterId");
}

TEST_F(DocumentQueries, DocumentsThatAreNotAttached) {
  put_fixture("memo.pdf");
  Uuid detached = attach("memo.pdf");
  ok("detach_document", with_id("documentId", detached));
  // An id that was detached and one that never existed must give the same message from both
  // commands.
  for (const Uuid& id : {detached, Uuid::new_v4()}) {
    for (const char* command : {"get_document", "read_document_bytes"}) {
      EXPECT_EQ(error(command, with_id("documentId", id)), "document not found: " + id.to_string())
          << command;
    }
  }
}

TEST_F(DocumentQueries, BytesOfTheFileWhereItLiesNow) {
  put_fixture("scan.pdf");
  put("empty.pdf", "");
  Uuid scan = attach("scan.pdf");
  Uuid empty = attach("empty.pdf");

  auto bytes = json::parse(ok("read_document_bytes", with_id("documentId", scan)));
  std::string read;
  // Each JSON number from 0 to 255 becomes one char again, so the rebuilt string can be compared
  // byte for byte with the fixture.
  for (const json::Value& byte : *bytes->as_array()) read += static_cast<char>(*byte.as_u64());
  EXPECT_EQ(read, fixture("scan.pdf"));
  EXPECT_EQ(ok("read_document_bytes", with_id("documentId", empty)), "[]");

  // The kind is not consulted: whatever the file holds now is sent.
  put("scan.pdf", std::string("\x00\x7f\xff", 3));
  // The new content was built with an explicit length of 3; without it the string would end at its
  // leading zero byte and the file would be empty.
  EXPECT_EQ(ok("read_document_bytes", with_id("documentId", scan)), "[0,127,255]");

  // Closing the matter does not stop its documents from being read.
  ASSERT_TRUE(actors::ask_command(state().commands, actors::CloseMatter{.matter_id = matter()}));
  EXPECT_EQ(ok("read_document_bytes", with_id("documentId", scan)), "[0,127,255]");

  fs::remove(folder() / "scan.pdf");
  EXPECT_EQ(error("read_document_bytes", with_id("documentId", scan)),
            "the file is no longer in the folder");
  fs::create_directories(other_folder());
  trust(matter(), other_folder());
  // empty.pdf still lies in the first folder, but the source path is resolved against the folder
  // the matter trusts now. Once a file of that name exists in the new folder, its bytes are sent:
  // %PDF is 37, 80, 68, 70.
  EXPECT_EQ(error("read_document_bytes", with_id("documentId", empty)),
            "the file is no longer in the folder");
  put("empty.pdf", "%PDF", other_folder());
  EXPECT_EQ(ok("read_document_bytes", with_id("documentId", empty)), "[37,80,68,70]");
}

// No file is held whole beyond the size any document may have.
TEST_F(DocumentQueries, BytesOfAFileOverTheLimitAreRefused) {
  put_sparse("huge.pdf", 100'000'000);
  Uuid huge = attach("huge.pdf");
  // Attaching succeeds and the size is refused on reading. 100,000,000 bytes are about 95.4 units
  // of 1,048,576, and the message rounds up to 96.
  EXPECT_EQ(error("read_document_bytes", with_id("documentId", huge)),
            "too large to process (96 MB); the limit is 64 MB");
}

// A document whose matter row is gone, then read queries that fail: each
// command answers with the first failing step's own text.
TEST_F(DocumentQueries, MatterRowGoneThenQueriesThatFail) {
  put_fixture("memo.pdf");
  Uuid document = attach("memo.pdf");
  read_model_sql("DELETE FROM matters");
  for (const char* command : {"extract_document", "read_document_bytes"}) {
    EXPECT_EQ(error(command, with_id("documentId", document)),
              "matter not found: " + matter().to_string())
        << command;
  }
  EXPECT_EQ(error("attach_document",
                  "{\"matterId\":\"" + matter().to_string() + "\",\"sourcePath\":\"memo.pdf\"}"),
            "matter not found: " + matter().to_string());
  // get_document needs no matter row, so it still answers after the row is deleted.
  EXPECT_EQ(
      *json::parse(ok("get_document", with_id("documentId", document)))->get("id").as_string(),
      document.to_string());

  // With the matter row already gone, the missing table is still the error reported by the two
  // commands that need both. This fixes the order: document first, then matter.
  read_model_sql("DROP TABLE documents");
  for (const char* command : {"get_document", "extract_document", "read_document_bytes"}) {
    std::string text = error(command, with_id("documentId", document));
    EXPECT_NE(text.find("no such table: documents"), std::string::npos) << command << ": " << text;
  }
  std::string text = error("list_documents", with_id("matterId", matter()));
  EXPECT_NE(text.find("no such table: documents"), std::string::npos) << text;
}

TEST(ByteArrayJson, OneNumberPerByte) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  // The values sit on the edges of the number's width, 9 to 10 and 99 to 100. 200 and 255 would
  // come out negative if a signed char were printed directly.
  for (const Case& c : std::vector<Case>{
           {"", "[]"},
           {std::string(1, '\0'), "[0]"},
           {"\x09\x0a\x63\x64\xc8\xff", "[9,10,99,100,200,255]"},
           {"%PDF-1.7", "[37,80,68,70,45,49,46,55]"},
       }) {
    EXPECT_EQ(byte_array_json(c.bytes), c.json);
  }
  std::string every_byte;
  // The counter is an int because a char could not count up to 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  auto parsed = json::parse(byte_array_json(every_byte));
  ASSERT_TRUE(parsed);
  // This has to stop the test on a wrong size, since the loop below indexes all 256 elements.
  ASSERT_EQ(parsed->as_array()->size(), 256u);
  for (int b = 0; b < 256; ++b) EXPECT_EQ((*parsed->as_array())[b].as_u64(), b);
}

}  // namespace
}  // namespace pelr::documents::testing
