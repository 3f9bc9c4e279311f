// attach_document, attach_all_documents and detach_document against a running
// application and a real trusted folder.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "document_commands_support.h"
#include "documents/folder/trusted_folder.h"

namespace pelr::documents::testing {
namespace {

// Each test fills a folder on disk, sends commands as JSON text and compares the reply or error
// word for word, then reads the documents back to see what was recorded. The put helpers only
// write files; attach goes through the application, so a test arranges files first and attaches
// second. Bulk attaching is checked for its counts, its order and its per-file failures. Two tests
// also speak to the command actor directly, one to stop it and one to close the matter.
class AttachDocuments : public DocumentWorkspace {
 protected:
  // Without a matter argument the workspace's own matter is used. The path is pasted in unescaped,
  // so callers must pass names free of quotes and backslashes.
  std::string attach_args(const std::string& source_path, const Uuid* matter = nullptr) const {
    return "{\"matterId\":\"" + (matter ? *matter : this->matter()).to_string() +
           "\",\"sourcePath\":\"" + source_path + "\"}";
  }
};

TEST_F(AttachDocuments, OneFileRecordsNameKindAndSize) {
  put_fixture("memo.pdf");
  // The upper-case extension shows that title and sourcePath keep the name as written while kind
  // is lower-cased to "docx".
  put_fixture("lists.docx", "Contract.DOCX");
  Uuid memo = attach("memo.pdf");
  Uuid contract = attach("Contract.DOCX");

  auto document = json::parse(ok("get_document", with_id("documentId", contract)));
  EXPECT_EQ(*document->get("title").as_string(), "Contract.DOCX");
  EXPECT_EQ(*document->get("kind").as_string(), "docx");
  EXPECT_EQ(*document->get("sourcePath").as_string(), "Contract.DOCX");
  EXPECT_EQ(document->get("sizeBytes").as_u64(), fixture("lists.docx").size());
  EXPECT_EQ(document->find("extraction"), nullptr) << "no extraction before extract_document";
  EXPECT_EQ(*json::parse(ok("get_document", with_id("documentId", memo)))->get("kind").as_string(),
            "pdf");
  // Attach order, not name order: sorted by name, Contract.DOCX would come first.
  EXPECT_EQ(listed("sourcePath"), (std::vector<std::string>{"memo.pdf", "Contract.DOCX"}));
}

TEST_F(AttachDocuments, Refusals) {
  put_fixture("memo.pdf");
  put("notes.txt", "plain notes");
  put("model.xlsx", "not really a workbook");
  put("draft.", "no extension");
  fs::create_directories(folder() / "sub");
  // A real PDF one level down, so its refusal below can only come from where it lies, not from its
  // content.
  put("inner.pdf", fixture("memo.pdf"), folder() / "sub");
  fs::create_directories(other_folder());
  put("outside.pdf", fixture("memo.pdf"), other_folder());
  // Gives the "already attached" case its first attachment, which is also the one document
  // expected in the final listing.
  attach("memo.pdf");

  Uuid unknown = Uuid::new_v4();
  // This matter exists but was never given a folder, which must read differently from an id that
  // no matter has.
  Uuid without_folder = create_matter();
  struct Case {
    std::string args;
    std::string error;
  };
  // Names must match a file directly in the folder exactly: other case, a trailing space, a
  // subfolder, a parent path and even the absolute path of memo.pdf are all "not found". The
  // extension message is for files that do exist there.
  for (const Case& c : std::vector<Case>{
           {attach_args("Memo.pdf"), "`Memo.pdf` was not found in the trusted folder"},
           {attach_args("memo.pdf "), "`memo.pdf ` was not found in the trusted folder"},
           {attach_args("missing.pdf"), "`missing.pdf` was not found in the trusted folder"},
           {attach_args("sub/inner.pdf"), "`sub/inner.pdf` was not found in the trusted folder"},
           {attach_args("sub"), "`sub` was not found in the trusted folder"},
           {attach_args("../other files/outside.pdf"),
            "`../other files/outside.pdf` was not found in the trusted folder"},
           {attach_args(folder().string() + "/memo.pdf"),
            "`" + folder().string() + "/memo.pdf` was not found in the trusted folder"},
           {attach_args("notes.txt"), "only PDF and DOCX files can be attached"},
           {attach_args("model.xlsx"), "only PDF and DOCX files can be attached"},
           {attach_args("draft."), "only PDF and DOCX files can be attached"},
           {attach_args("memo.pdf"), "memo.pdf is already attached to this matter"},
           {attach_args("memo.pdf", &unknown), "matter not found: " + unknown.to_string()},
           {attach_args("memo.pdf", &without_folder), "this matter has no trusted folder yet"},
           {"{\"matterId\":\"" + matter().to_string() + "\"}",
            "invalid args `sourcePath` for command `attach_document`: command attach_document "
            "missing required key sourcePath"},
           {"{\"sourcePath\":\"memo.pdf\",\"matterId\":42}",
            "invalid args `matterId` for command `attach_document`: invalid type: integer `42`, "
            "expected a formatted UUID string"},
       }) {
    EXPECT_EQ(error("attach_document", c.args), c.error) << c.args;
  }
  EXPECT_EQ(listed("sourcePath"), (std::vector<std::string>{"memo.pdf"}))
      << "nothing is written when a check fails";
}

TEST_F(AttachDocuments, FolderThatCannotBeOpened) {
  put_fixture("memo.pdf");
  // The matter still has its folder on record, so the error is about opening it and not "no
  // trusted folder yet".
  fs::remove_all(folder());
  std::string text = error("attach_document", attach_args("memo.pdf"));
  // Only the prefix is compared; the detail after the colon is left open.
  EXPECT_TRUE(text.starts_with("the trusted folder could not be opened: ")) << text;
  text = error("attach_all_documents", with_id("matterId", matter()));
  EXPECT_TRUE(text.starts_with("the trusted folder could not be opened: ")) << text;
}

TEST_F(AttachDocuments, AllFilesOfTheFolder) {
  for (const char* name : {"a.pdf", "b.pdf"}) put_fixture("memo.pdf", name);
  put_fixture("lists.docx", "c.docx");
  put("d.xlsx", "workbook");
  put("notes.txt", "notes");
  fs::create_directories(folder() / "sub");
  put("inner.pdf", fixture("memo.pdf"), folder() / "sub");
  attach("a.pdf");

  // b.pdf and c.docx are attached. Skipped are a.pdf, already attached, plus d.xlsx and notes.txt;
  // sub and the PDF inside it are not counted at all. The second run below skips those three and
  // the two new ones, hence 5.
  EXPECT_EQ(ok("attach_all_documents", with_id("matterId", matter())),
            R"({"attached":2,"skipped":3,"failed":[]})");
  // One after another in the order the folder lists its files.
  auto folder_handle = open_trusted_folder(folder().string());
  auto entries = list_trusted_folder(*folder_handle);
  std::vector<std::string> listed_order;
  for (const FileEntry& entry : *entries) {
    if (entry.name == "b.pdf" || entry.name == "c.docx") listed_order.push_back(entry.name);
  }
  std::vector<std::string> attached = listed("sourcePath");
  // Must stop the test on a mismatch, since the lines below index into the list and step past its
  // first element.
  ASSERT_EQ(attached.size(), 3u);
  EXPECT_EQ(attached[0], "a.pdf");
  EXPECT_EQ(std::vector<std::string>(attached.begin() + 1, attached.end()), listed_order);

  // Everything attachable is attached now.
  EXPECT_EQ(ok("attach_all_documents", with_id("matterId", matter())),
            R"({"attached":0,"skipped":5,"failed":[]})");
}

// A data room larger than one of the actor's batches: every file once, in
// name order (case ignored) across the batches, the last short batch
// included, whatever order the folder keeps them in.
TEST_F(AttachDocuments, AllFilesOfALargeFolderInNameOrder) {
  constexpr int kFiles = 600;
  // Alternating case makes a byte-wise sort fail: it would put every "MEMO-" before every "memo-",
  // while ignoring case MEMO-00001.pdf belongs between memo-00000.pdf and memo-00002.pdf. Zero
  // padding makes name order equal number order.
  auto name = [](int n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", n);
    return std::string(n % 2 == 0 ? "memo-" : "MEMO-") + digits + ".pdf";
  };
  // Written from the highest number down, so creation order is the reverse of the expected order.
  // A bare header is enough because attaching does not require a readable PDF.
  for (int n = kFiles - 1; n >= 0; --n) put(name(n), "%PDF-1.4");
  put_fixture("memo.pdf", "held.pdf");
  attach("held.pdf");

  EXPECT_EQ(ok("attach_all_documents", with_id("matterId", matter())),
            R"({"attached":600,"skipped":1,"failed":[]})");
  std::vector<std::string> in_name_order{"held.pdf"};
  for (int n = 0; n < kFiles; ++n) in_name_order.push_back(name(n));
  // Comparing the whole list catches a file lost, repeated or misplaced where two batches meet.
  // held.pdf leads because it was attached beforehand.
  EXPECT_EQ(listed("sourcePath"), in_name_order);
}

TEST_F(AttachDocuments, AllFilesOfAnEmptyFolderOrNone) {
  // A trusted folder with no files is a success with zero counts; only a matter without a folder
  // is an error.
  EXPECT_EQ(ok("attach_all_documents", with_id("matterId", matter())),
            R"({"attached":0,"skipped":0,"failed":[]})");
  EXPECT_EQ(error("attach_all_documents", with_id("matterId", create_matter())),
            "this matter has no trusted folder yet");
  Uuid unknown = Uuid::new_v4();
  EXPECT_EQ(error("attach_all_documents", with_id("matterId", unknown)),
            "matter not found: " + unknown.to_string());
}

TEST_F(AttachDocuments, AllFilesGoOnPastEachRefusal) {
  put_fixture("memo.pdf", "a.pdf");
  put_fixture("lists.docx", "b.docx");
  put("c.txt", "notes");
  state().commands.terminate();
  // Waiting for the actor to end makes each later send fail for certain instead of racing its
  // shutdown.
  state().commands.ended().wait();

  // The command itself still succeeds: each undeliverable attachment becomes an entry in "failed",
  // and c.txt is skipped as usual.
  const std::string text = ok("attach_all_documents", with_id("matterId", matter()));
  // Searched in the raw reply to pin the key order and the dash written unescaped, which parsing
  // would hide.
  EXPECT_NE(text.find(R"({"sourcePath":"a.pdf","error":"actor is dead — cannot send message"})"),
            std::string::npos)
      << text;
  auto outcome = json::parse(text);
  EXPECT_EQ(outcome->get("attached").as_u64(), 0u);
  EXPECT_EQ(outcome->get("skipped").as_u64(), 1u);
  std::vector<std::string> failed;
  for (const json::Value& failure : *outcome->get("failed").as_array()) {
    EXPECT_EQ(*failure.get("error").as_string(), "actor is dead \u2014 cannot send message");
    failed.push_back(*failure.get("sourcePath").as_string());
  }
  // Sorted because this test does not fix the order of the failures.
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (std::vector<std::string>{"a.pdf", "b.docx"}));
}

TEST_F(AttachDocuments, DetachEndsTheDocumentForGood) {
  put_fixture("memo.pdf");
  Uuid first = attach("memo.pdf");
  EXPECT_EQ(ok("detach_document", with_id("documentId", first)), "null");
  EXPECT_TRUE(listed("sourcePath").empty());
  EXPECT_EQ(error("get_document", with_id("documentId", first)),
            "document not found: " + first.to_string());
  EXPECT_TRUE(fs::exists(folder() / "memo.pdf")) << "the file is not touched";

  // A second detach gets the same answer as an id that never existed.
  EXPECT_EQ(error("detach_document", with_id("documentId", first)), "document is not attached");
  EXPECT_EQ(error("detach_document", with_id("documentId", Uuid::new_v4())),
            "document is not attached");
  EXPECT_EQ(error("detach_document", "{}"),
            "invalid args `documentId` for command `detach_document`: command detach_document "
            "missing required key documentId");

  // The duplicate check counts current attachments only, so the same file can return, but as a new
  // document with a new id.
  Uuid second = attach("memo.pdf");
  EXPECT_NE(second, first);
  EXPECT_EQ(listed("sourcePath"), (std::vector<std::string>{"memo.pdf"}));
  // The old id stays dead and does not reach the new document of the same name.
  EXPECT_EQ(error("detach_document", with_id("documentId", first)), "document is not attached");
}

TEST_F(AttachDocuments, ClosedMatterAcceptsAttachments) {
  put_fixture("memo.pdf");
  // Sent straight to the actor; if closing failed, the attach below would prove nothing about
  // closed matters.
  ASSERT_TRUE(actors::ask_command(state().commands, actors::CloseMatter{.matter_id = matter()}));
  attach("memo.pdf");
  EXPECT_EQ(listed("sourcePath"), (std::vector<std::string>{"memo.pdf"}));
}

}  // namespace
}  // namespace pelr::documents::testing
