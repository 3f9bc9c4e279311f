/*
 * Checks the choice and creation of the folder for the application's data, and the database URLs
 * built from paths. A root is picked from the environment, the identifier is added under it, and
 * the folder is created or tightened for its owner alone. The URL tests compare whole strings,
 * since an escaped read model URL is also the input for the event store's URL.
 */
#include "host/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/scratch_dir.h"

namespace pelr::host {
namespace {

TEST(DataFolder, UserDataRootFollowsTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string root;
  };
  // Null stands for an unset variable. Unset, empty and relative values of the first all fall back
  // to .local/share under home.
  for (const Case& c : std::vector<Case>{
           {"/data/x", "/home/u", "/data/x"},
           {nullptr, "/home/u", "/home/u/.local/share"},
           {"", "/home/u", "/home/u/.local/share"},
           // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
           {"relative/data", "/home/u", "/home/u/.local/share"},
       }) {
    auto root = user_data_root(c.xdg, c.home);
    ASSERT_TRUE(root) << root.error().message();
    EXPECT_EQ(root->string(), c.root) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(DataFolder, ResolvedFolderIsTheIdentifierUnderTheRoot) {
  testing::ScratchDir scratch;
  ::setenv("XDG_DATA_HOME", scratch.path().c_str(), 1);
  auto dir = resolve_data_dir("app.pellarion.desktop");
  ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, scratch.path() / "app.pellarion.desktop");
}

TEST(DataFolder, CreatedWithParentsOwnerOnly) {
  testing::ScratchDir scratch;
  const auto dir = scratch.path() / "share" / "app.pellarion.desktop";
  ASSERT_TRUE(create_data_dir(dir));
  // The parent is checked too: a missing one must also come out as 0700, not with a wider mode.
  for (const auto& folder : {scratch.path() / "share", dir}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  // An existing folder is fine.
  EXPECT_TRUE(create_data_dir(dir));
}

TEST(DataFolder, AnExistingFolderIsClosedToOthersButItsParentsAreNot) {
  testing::ScratchDir scratch;
  const auto parent = scratch.path() / "share";
  const auto dir = parent / "app.pellarion.desktop";
  std::filesystem::create_directories(dir);
  // 0755, 0777 and 0711 lose the bits of group and others, 01777 its sticky bit as well, and 0500
  // gains the owner's write bit.
  for (mode_t loose : {0755, 0777, 0711, 01777, 0500}) {
    // Set again on each pass, so the parent's mode depends neither on the umask nor on the pass
    // before.
    ASSERT_EQ(::chmod(parent.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.c_str(), loose), 0);
    ASSERT_TRUE(create_data_dir(dir)) << std::oct << loose;
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << std::oct << loose;
    ASSERT_EQ(::stat(parent.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
  }
}

TEST(DataFolder, CreationFailureCarriesTheSystemText) {
  testing::ScratchDir scratch;
  std::ofstream(scratch.path() / "file") << "x";
  auto below_file = create_data_dir(scratch.path() / "file" / "app");
  ASSERT_FALSE(below_file);
  EXPECT_EQ(below_file.error().message(), "Not a directory");
  // The path exists but is a regular file, which must not pass as the existing folder that
  // creation accepts.
  auto is_file = create_data_dir(scratch.path() / "file");
  ASSERT_FALSE(is_file);
  EXPECT_EQ(is_file.error().message(), "Not a directory");
}

TEST(DataFolder, SqliteUrlEscapesWhatTheUrlReaderWouldTakeApart) {
  EXPECT_EQ(sqlite_url("/home/u/.local/share/app/pellarion.sqlite3"),
            "sqlite:///home/u/.local/share/app/pellarion.sqlite3?mode=rwc");
  // A bare ? would start the query and a bare % an escape, so they become %3F and %25. The space
  // stays.
  EXPECT_EQ(sqlite_url("/data/100% sure?/pellarion.sqlite3"),
            "sqlite:///data/100%25 sure%3F/pellarion.sqlite3?mode=rwc");
}

TEST(DataFolder, EventStoreUrlIsDerivedFromTheReadModelUrl) {
  struct Case {
    std::string url;
    std::string derived;
  };
  for (const Case& c : std::vector<Case>{
           {R"(sqlite://C:\data\pellarion.sqlite3?mode=rwc)",
            R"(sqlite://C:\data\pellarion-events.sqlite3?mode=rwc)"},
           {"sqlite://x.db", "sqlite://x-events.db?mode=rwc"},
           {R"(sqlite://C:\data\store)", R"(sqlite://C:\data\store-events?mode=rwc)"},
           {R"(sqlite://C:\data\a.b.c)", R"(sqlite://C:\data\a.b-events.c?mode=rwc)"},
           {R"(sqlite://file://C:\data\a.db)", R"(sqlite://C:\data\a-events.db?mode=rwc)"},
           {R"(sqlite://C:\data\a.db?mode=ro)", R"(sqlite://C:\data\a-events.db?mode=rwc)"},
           {"sqlite://?mode=rwc", "sqlite://app-events?mode=rwc"},
           {"sqlite://sqlite://sqlite://x.db", "sqlite://x-events.db?mode=rwc"},
           {"sqlite:///home/u/.local/share/app.pellarion.desktop/pellarion.sqlite3?mode=rwc",
            "sqlite:///home/u/.local/share/app.pellarion.desktop/"
            "pellarion-events.sqlite3?mode=rwc"},
           {"sqlite:///data/.hidden", "sqlite:///data/.hidden-events?mode=rwc"},
           {"sqlite:///x.db", "sqlite:///x-events.db?mode=rwc"},
           {"sqlite:///data/dir/", "sqlite:///data/dir-events?mode=rwc"},
           {"sqlite:///data/100%25%3F/p.sqlite3?mode=rwc",
            "sqlite:///data/100%25%3F/p-events.sqlite3?mode=rwc"},
       }) {
    EXPECT_EQ(derive_event_store_url(c.url), c.derived) << c.url;
  }
}

}  // namespace
}  // namespace pelr::host
