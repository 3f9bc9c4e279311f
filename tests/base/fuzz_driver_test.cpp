/*
 * Checks the fuzzing driver: its flags, its input mutator, and the run that replays a corpus and
 * then tries mutations of it. In-process targets either record their inputs or crash and hang on
 * purpose. The crashing runs happen in a forked child, and the parent then reads the findings
 * folder to see that the input was saved before the child died.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/fuzz/mutator.h"
#include "base/fuzz/runner.h"
#include "scratch_dir.h"

namespace pelr::base::fuzz {
namespace {

Bytes bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
  // The pointers aim into args, which is taken by value and so lives until the call returns.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return parse_options(static_cast<int>(argv.size()), argv.data(), error);
}

int drive_with(std::vector<std::string> args, Target target) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // Ends the array with a null pointer, as main() receives it; the count passed on leaves it out.
  argv.push_back(nullptr);
  return drive(static_cast<int>(args.size()), argv.data(), target, nullptr);
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Returns the contents without the names, in whatever order the folder lists them. A missing
// folder counts as empty, so a run that saved nothing fails the comparison and does not throw.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> contents;
  if (!std::filesystem::exists(folder)) return contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    contents.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return contents;
}

// Inputs seen by the in-process targets below.
std::vector<Bytes> seen;

// Adds to the shared list, which outlives a test, so each test has to clear it before its run.
int record(const std::uint8_t* data, std::size_t size) {
  seen.emplace_back(data, data + size);
  return 0;
}

int abort_on_boom(const std::uint8_t* data, std::size_t size) {
  if (std::string_view(reinterpret_cast<const char*>(data), size) == "boom") std::abort();
  return 0;
}

// The limit of 8 lies above the 3 bytes of the seed used with it, so replaying the seed passes and
// only a mutation can crash.
int abort_when_long(const std::uint8_t*, std::size_t size) {
  if (size > 8) std::abort();
  return 0;
}

int hang_on_hang(const std::uint8_t* data, std::size_t size) {
  if (std::string_view(reinterpret_cast<const char*>(data), size) == "hang") {
    // Reading a volatile on each round keeps the loop real; the compiler could otherwise assume
    // that it ends and remove it.
    for (volatile bool forever = true; forever;) {
    }
  }
  return 0;
}

TEST(FuzzOptions, FlagsAndTheirErrors) {
  std::string error;
  std::optional<Options> options =
      parse({"/build/fuzz_base_json", "--corpus", "c", "--seconds", "2.5", "--seed", "7", "--runs",
             "100", "--max-len", "64", "--timeout", "0.5", "--findings", "f", "one"},
            error);
  ASSERT_TRUE(options) << error;
  // The name is the last part of the program path, without its folders.
  EXPECT_EQ(options->name, "fuzz_base_json");
  EXPECT_EQ(options->corpus, "c");
  EXPECT_EQ(options->seconds, 2.5);
  EXPECT_EQ(options->seed, 7u);
  EXPECT_EQ(options->runs, 100u);
  EXPECT_EQ(options->max_size, 64u);
  EXPECT_EQ(options->timeout_seconds, 0.5);
  EXPECT_EQ(options->findings, "f");
  EXPECT_EQ(options->inputs, std::vector<std::filesystem::path>{"one"});

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"t", "--bogus", "1"}, "unknown flag --bogus"},
           {{"t", "--seed"}, "--seed needs a value"},
           {{"t", "--runs", "ten"}, "--runs needs a number, got \"ten\""},
           {{"t", "--seconds", "-1"}, "--seconds needs a positive number"},
           {{"t", "--timeout", "0"}, "--timeout needs a positive number"},
       }) {
    // The string is shared by all rows, so it is cleared lest an old text pass for a new one.
    error.clear();
    EXPECT_FALSE(parse(c.args, error));
    EXPECT_EQ(error, c.error);
  }
  // A bad command line ends the driver with status 2 before the target is run.
  EXPECT_EQ(drive_with({"t", "--bogus", "1"}, &record), 2);
}

TEST(FuzzMutator, SameSeedSameInputsWithinTheSizeLimit) {
  std::vector<Bytes> corpus{bytes("{\"key\": [1, true]}"), bytes("<w:t>text</w:t>")};
  Mutator first(1, corpus, 32);
  Mutator again(1, corpus, 32);
  Mutator other(2, corpus, 32);
  std::set<Bytes> distinct;
  bool differs = false;
  for (int i = 0; i < 2000; ++i) {
    Bytes input = first.next();
    // Both mutators advance one step per round, so equal seeds must agree at each step and not
    // just overall.
    ASSERT_EQ(input, again.next());
    // One difference in 2000 rounds is enough: two seeds may well give the same input now and
    // then.
    differs |= input != other.next();
    EXPECT_LE(input.size(), 32u);
    distinct.insert(input);
  }
  EXPECT_TRUE(differs);
  EXPECT_GT(distinct.size(), 1000u);
}

TEST(FuzzMutator, DictionaryHoldsWordsQuotedStringsAndTagsOfTheCorpus) {
  std::vector<Bytes> dictionary =
      gather_dictionary({bytes("{\"key\": true, \"key\": null}"), bytes("<w:t>x</w:t>")});
  std::set<Bytes> tokens(dictionary.begin(), dictionary.end());
  for (std::string_view token : {"\"key\"", "key", "true", "null", "<w:t>", "</w:t>", "w:t"}) {
    EXPECT_TRUE(tokens.contains(bytes(token))) << token;
  }
  EXPECT_FALSE(tokens.contains(bytes("x")));  // too short to be worth it
  // The set drops repeats, so equal sizes mean the dictionary had none, although key occurs twice
  // in the corpus.
  EXPECT_EQ(tokens.size(), dictionary.size());
}

TEST(FuzzRun, ReplaysTheCorpusInNameOrderThenRunsTheAskedMutations) {
  testing::ScratchDir dir;
  std::filesystem::path corpus = dir.path() / "corpus";
  std::filesystem::create_directories(corpus);
  // Written out of name order, so that the order checked below cannot come from the order of
  // creation.
  write_file(corpus / "b", "second");
  write_file(corpus / "a", "first");
  write_file(corpus / "c", "");
  seen.clear();
  Options options{.name = "probe", .corpus = corpus, .runs = 50};
  EXPECT_EQ(run(options, &record, stderr), 0);
  // Three corpus files, the empty one included, and 50 mutations make 53.
  ASSERT_EQ(seen.size(), 53u);
  EXPECT_EQ(seen[0], bytes("first"));
  EXPECT_EQ(seen[1], bytes("second"));
  EXPECT_EQ(seen[2], bytes(""));
}

TEST(FuzzRun, MissingCorpusFolderIsCreatedAndGivenFilesAreReplayedAlone) {
  testing::ScratchDir dir;
  std::filesystem::path corpus = dir.path() / "new" / "corpus";
  seen.clear();
  EXPECT_EQ(run({.name = "probe", .corpus = corpus, .runs = 3}, &record, stderr), 0);
  EXPECT_TRUE(std::filesystem::is_directory(corpus));
  // With nothing to replay, all three inputs are mutations: an empty corpus still gives the
  // mutator something to work from.
  EXPECT_EQ(seen.size(), 3u);

  write_file(dir.path() / "finding", "again");
  seen.clear();
  // Naming an input file turns off both the corpus and the mutations, even though runs is 3.
  EXPECT_EQ(run({.name = "probe", .corpus = corpus, .runs = 3, .inputs = {dir.path() / "finding"}},
                &record, stderr),
            0);
  EXPECT_EQ(seen, std::vector<Bytes>{bytes("again")});

  // A given file that cannot be read is reported as status 2.
  EXPECT_EQ(run({.name = "probe", .inputs = {dir.path() / "absent"}}, &record, stderr), 2);
}

// The death tests fork without exec ("fast" style), so the child writes into the
// parent's scratch folder.
class FuzzCrash : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

  // The fixed seed makes the mutations the same each time, so a crash found once is found again.
  // Later flags are added at the end.
  std::vector<std::string> args(std::vector<std::string> extra) {
    std::vector<std::string> all{
        "fuzz_probe", "--corpus",          (dir_.path() / "corpus").string(),
        "--findings", findings().string(), "--seed",
        "1"};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
  std::filesystem::path findings() const { return dir_.path() / "findings"; }

  testing::ScratchDir dir_;
};

TEST_F(FuzzCrash, CrashingCorpusInputIsSavedBeforeTheProcessDies) {
  std::filesystem::create_directories(dir_.path() / "corpus");
  write_file(dir_.path() / "corpus" / "seed", "boom");
  // The abort kills only the forked child. No mutations are asked for, so the crash has to come
  // from replaying the corpus.
  EXPECT_EXIT(drive_with(args({"--runs", "0"}), &abort_on_boom), ::testing::KilledBySignal(SIGABRT),
              "the crashing input is saved as .*fuzz_probe-crash-");
  EXPECT_EQ(files_in(findings()), std::vector<std::string>{"boom"});
}

TEST_F(FuzzCrash, CrashFoundByMutationIsSaved) {
  std::filesystem::create_directories(dir_.path() / "corpus");
  write_file(dir_.path() / "corpus" / "seed", "abc");
  // The run count is only an upper bound; the child dies at the first mutation longer than 8
  // bytes.
  EXPECT_EXIT(drive_with(args({"--runs", "100000"}), &abort_when_long),
              ::testing::KilledBySignal(SIGABRT), "the crashing input is saved");
  std::vector<std::string> saved = files_in(findings());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_GT(saved[0].size(), 8u);
}

TEST_F(FuzzCrash, HangingInputIsSavedWhenItPassesTheTimeOut) {
  std::filesystem::create_directories(dir_.path() / "corpus");
  write_file(dir_.path() / "corpus" / "seed", "hang");
  // The target does not return, so it is the time-out of 0.05 seconds that has to save the input
  // and abort the process.
  EXPECT_EXIT(drive_with(args({"--runs", "0", "--timeout", "0.05"}), &hang_on_hang),
              ::testing::KilledBySignal(SIGABRT), "an input ran longer than the time-out");
  EXPECT_EQ(files_in(findings()), std::vector<std::string>{"hang"});
}

}  // namespace
}  // namespace pelr::base::fuzz
