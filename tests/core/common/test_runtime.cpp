/*
 * Checks the debug switch, the runtime folders and atomic_write_file against real environment
 * variables and real files in temporary folders. The save tests follow one chain: a temporary is
 * created, given its permissions and renamed over the real target, and then the folder is synced.
 * The failure tests break that chain at one step and look at what is left on disk, counting folder
 * entries to notice a leftover temporary. The environment and the replaceable calls in
 * testing_hooks belong to the whole process, so a test that changes them puts them back.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "core/common/atomic_file.h"
#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/runtime_paths.h"
#include "support/test_env.h"

namespace kalvoro {
namespace {

namespace fs = std::filesystem;

// Sets or removes one environment variable for the length of a scope and restores what was there
// before, whether that was a value, an empty value or no variable.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    // Null removes the variable, while an empty string sets it to nothing. The tests need both
    // cases.
    if (value) ::setenv(name, value, 1); else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }
 private:
  // Only the pointer is kept, so the name must outlive the object. String literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DebugLog, SwitchIsReadAfreshAtEveryCall) {
  // Blanks around the word and its case do not matter, but only listed words switch logging on:
  // "2" and "enabled" stay off.
  const std::pair<const char*, bool> cases[] = {
      {" Yes ", true}, {"1", true}, {"ON", true}, {"true", true},
      {"2", false},    {"", false}, {"enabled", false},
  };
  for (const auto& [value, expected] : cases) {
    // The guard ends with each pass of the loop, so every value starts from the original
    // environment.
    ScopedEnv env("DRAVIK_DEBUG", value);
    EXPECT_EQ(is_debug_enabled(), expected) << "'" << value << "'";
  }
  ScopedEnv env("DRAVIK_DEBUG", nullptr);
  EXPECT_FALSE(is_debug_enabled());
  debug_log("[UI] never printed");  // must not fail when off
}

TEST(RuntimePaths, DataFolderFollowsAppdataThenHome) {
  {
    ScopedEnv env("APPDATA", "/tmp/some-appdata");
    EXPECT_EQ(runtime_data_dir(), fs::path("/tmp/some-appdata/Kalvoro"));
  }
  {
    // An empty APPDATA counts as none at all. Taken literally it would give the relative path
    // "Kalvoro".
    ScopedEnv env("APPDATA", "");
    EXPECT_EQ(runtime_data_dir(), home_dir() / "Kalvoro");
  }
  EXPECT_EQ(documents_dir(), home_dir() / "Documents");
}

TEST(AtomicFile, WritesReplacesAndLeavesNoTemporaryOnFailure) {
  fs::path dir = test::make_temp_dir("atomic");
  fs::path target = dir / "project.dvk";
  atomic_write_file(target, "first");
  atomic_write_file(target, "second");
  EXPECT_EQ(test::read_file(target), "second");

  // A target whose name is an existing folder cannot be replaced: the write fails,
  // the folder stays and no temporary file is left behind.
  fs::create_directories(dir / "busy");
  EXPECT_THROW(atomic_write_file(dir / "busy", "x"), OperationError);
  EXPECT_TRUE(fs::is_directory(dir / "busy"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  // The two entries are project.dvk and busy. A third would be a leftover temporary.
  EXPECT_EQ(entries, 2);
  EXPECT_THROW(atomic_write_file(dir / "missing" / "x.json", "x"), OperationError);
}

TEST(AtomicFile, KeepsThePermissionBitsOfTheReplacedFile) {
  fs::path dir = test::make_temp_dir("atomic-mode");
  fs::path fresh = dir / "fresh.pdf";
  atomic_write_file(fresh, "new");
  EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::mask, fs::perms(0644));

  fs::path kept = dir / "kept.pdf";
  atomic_write_file(kept, "old");
  // 0600 differs from the 0644 a new file gets, so finding it after the next save shows that the
  // mode came from the replaced file.
  fs::permissions(kept, fs::perms(0600));
  atomic_write_file(kept, "new");
  EXPECT_EQ(test::read_file(kept), "new");
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::mask, fs::perms(0600));
}

TEST(AtomicFile, WritesThroughALinkBesideItsRealTarget) {
  fs::path dir = test::make_temp_dir("atomic-link");
  fs::create_directories(dir / "real");
  fs::path real = dir / "real" / "project.dvk";
  atomic_write_file(real, "old");
  fs::path link = dir / "project.dvk";
  // The link text is relative and is resolved from the link's own folder. The later read_symlink
  // check compares this stored text, so a save that rewrote the link would show.
  fs::create_symlink("real/project.dvk", link);
  atomic_write_file(link, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), fs::path("real/project.dvk"));
  EXPECT_EQ(test::read_file(real), "new");
  // Only the link and the real folder: the temporary went beside the target and is gone.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(write_destination(link), dir / "real/project.dvk");
}

TEST(AtomicFile, AFailedPermissionChangeIsReportedAndTheOldFileKept) {
  fs::path dir = test::make_temp_dir("atomic-chmod");
  fs::path target = dir / "project.dvk";
  atomic_write_file(target, "old");
  // A reference to the hook itself: assigning to it changes what later saves call, so the original
  // is copied first and put back after the failing save.
  testing_hooks::PermissionCall& call = testing_hooks::atomic_write_permission_call();
  const testing_hooks::PermissionCall original = call;
  call = [](int, mode_t) {
    // A failing system call reports its reason through errno, and the save must carry that number
    // into error_number().
    errno = EPERM;
    return -1;
  };
  try {
    atomic_write_file(target, "new");
    // ADD_FAILURE lets the test go on. FAIL would return here and leave the failing hook installed
    // for the tests that follow.
    ADD_FAILURE() << "no error";
  } catch (const AtomicWriteError& error) {
    EXPECT_EQ(error.step(), AtomicWriteStep::set_permissions);
    EXPECT_EQ(error.error_number(), EPERM);
  }
  call = original;
  EXPECT_EQ(test::read_file(target), "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

// What the folder sync saw: how often it ran and whether the new content was in place.
struct FolderSyncWatch {
  // The state is static because sync is installed as a plain function and has no object to keep it
  // in.
  static inline int calls = 0;
  static inline bool renamed_first = false;
  static inline std::filesystem::path target;
  static int sync(int fd) {
    ++calls;
    // Read at the moment of the sync: if the rename came later, the target would still hold "old"
    // here.
    renamed_first = test::read_file(target) == "new";
    return ::fsync(fd);
  }
};

TEST(AtomicFile, TheFolderIsSyncedAfterTheRename) {
  fs::path dir = test::make_temp_dir("atomic-sync");
  FolderSyncWatch::target = dir / "project.dvk";
  atomic_write_file(FolderSyncWatch::target, "old");
  testing_hooks::FolderSyncCall& call = testing_hooks::atomic_write_folder_sync_call();
  const testing_hooks::FolderSyncCall original = call;
  call = &FolderSyncWatch::sync;
  // Statics outlive the test, so a repeated run in the same process would otherwise start from the
  // last count.
  FolderSyncWatch::calls = 0;
  atomic_write_file(FolderSyncWatch::target, "new");
  call = original;
  EXPECT_EQ(FolderSyncWatch::calls, 1);
  EXPECT_TRUE(FolderSyncWatch::renamed_first);
}

TEST(AtomicFile, StaleTemporariesOfKilledSavesAreRemovedByTheNextSave) {
  fs::path dir = test::make_temp_dir("atomic-stale");
  // A process id that no running process has: a child that has ended and been reaped.
  pid_t gone = ::fork();
  // _exit ends the child without running the exit handlers or flushing the streams it inherited
  // from the test process.
  if (gone == 0) ::_exit(0);
  // A failed fork gives -1, and waitpid(-1) would wait for any child, so this check has to come
  // first.
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  // The parent process is still running and is not the process that saves, so it stands for
  // another program in the middle of a save.
  const std::string alive = std::to_string(::getppid());
  // Both the names saves make now and those that earlier versions made.
  const fs::path stale = dir / (".kalvoro-" + dead + "-Ab12Cd.tmp");
  const fs::path stale_earlier = dir / (".other.xlsx." + dead + ".Ab12Cd.tmp");
  const fs::path running = dir / (".kalvoro-" + alive + "-Ab12Cd.tmp");
  const fs::path running_earlier = dir / (".other.xlsx." + alive + ".Ab12Cd.tmp");
  // Both foreign names hold the dead id but lack the "Ab12Cd" part, so a matching id alone must
  // not get a file deleted.
  const fs::path foreign = dir / (".notes." + dead + ".tmp");
  const fs::path foreign_prefix = dir / (".kalvoro-" + dead + ".tmp");
  for (const fs::path& file : {stale, stale_earlier, running, running_earlier, foreign, foreign_prefix}) {
    test::write_file(file, "x");
  }
  atomic_write_file(dir / "project.dvk", "new");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(stale_earlier));
  EXPECT_TRUE(fs::exists(running));  // a save still in progress elsewhere
  EXPECT_TRUE(fs::exists(running_earlier));
  EXPECT_TRUE(fs::exists(foreign));  // not a name we make
  EXPECT_TRUE(fs::exists(foreign_prefix));
  EXPECT_EQ(test::read_file(dir / "project.dvk"), "new");
}

TEST(AtomicFile, EveryNameTheFileSystemAcceptsCanBeWritten) {
  fs::path dir = test::make_temp_dir("atomic-long");
  // The lengths count the ".dvk" ending. 255 is the usual limit for a file name, so a temporary
  // name made by adding to the target's name would not fit.
  for (size_t length : {200u, 240u, 250u, 255u}) {
    const std::string name = std::string(length - 4, 'p') + ".dvk";
    atomic_write_file(dir / name, "first");
    atomic_write_file(dir / name, "second");
    EXPECT_EQ(test::read_file(dir / name), "second") << length;
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 4);  // no temporary left beside them
}

TEST(AtomicFile, AFileTheSystemProtectsIsSaidToBeProtected) {
  fs::path dir = test::make_temp_dir("atomic-immutable");
  const fs::path target = dir / "project.dvk";
  atomic_write_file(target, "old");
  test::ScopedImmutableFile immutable(target);
  if (!immutable.active()) GTEST_SKIP() << "this file system or user cannot mark files immutable";
  EXPECT_TRUE(is_write_protected(target));
  try {
    atomic_write_file(target, "new");
    FAIL() << "an immutable file was replaced";
  } catch (const AtomicWriteError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Tidak bisa menulis file: " + target.string() + " (file dilindungi dari perubahan oleh sistem berkas)");
  }
  EXPECT_EQ(test::read_file(target), "old");
  // A path that does not exist is not reported as protected.
  EXPECT_FALSE(is_write_protected(dir / "other.dvk"));
}

TEST(AtomicFile, TellsWhichStepFailed) {
  fs::path dir = test::make_temp_dir("atomic-step");
  try {
    atomic_write_file(dir / "missing" / "x.json", "x");
    FAIL() << "no error";
  } catch (const AtomicWriteError& error) {
    // With no folder to hold it, the temporary cannot even be created. The "busy" case below gets
    // further, because its parent folder exists and only the final replacement fails.
    EXPECT_EQ(error.step(), AtomicWriteStep::create_temporary);
    EXPECT_EQ(error.error_number(), ENOENT);
  }
  fs::create_directories(dir / "busy");
  try {
    atomic_write_file(dir / "busy", "x");
    FAIL() << "no error";
  } catch (const AtomicWriteError& error) {
    EXPECT_EQ(error.step(), AtomicWriteStep::replace);
    // rfind with position 0 tests the beginning only. The reason in brackets is left open.
    EXPECT_EQ(std::string(error.what()).rfind("Tidak bisa menulis file: " + (dir / "busy").string() + " (", 0), 0u);
  }
}

}  // namespace
}  // namespace kalvoro
