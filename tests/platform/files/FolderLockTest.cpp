// One writer per data folder: the first run takes the folder's lock, another finds it taken until the
// first lets go, however it ends.
#include "platform/files/FolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "support/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Runs FolderLock on real temporary folders: against a second lock in the same process, on a
// folder that does not exist, against a forked child process, and with a link where the lock file
// goes. Together the cases keep three outcomes of a failed Take apart: held by another
// (TakenElsewhere), a fault (Problem has text), or neither.
TEST(FolderLock, TheFirstTakesItAndAnotherFindsItTakenUntilTheFirstLetsGo) {
    test::TempFolder folder{"lock"};
    auto first = std::make_unique<FolderLock>(folder.Path());
    EXPECT_FALSE(first->Held()) << "not taken before it is asked for";
    EXPECT_TRUE(first->Take());
    EXPECT_TRUE(first->Take()) << "taking it again keeps it";
    // Both locks live in one process, so a lock owned by the process as a whole, such as an fcntl
    // record lock, would not be enough on its own to refuse this one.
    FolderLock second(folder.Path());
    EXPECT_FALSE(second.Take());
    EXPECT_TRUE(second.TakenElsewhere());
    EXPECT_TRUE(second.Problem().empty());
    // Destroying the first lock is what releases it; the same second object may then try again,
    // and its TakenElsewhere is cleared.
    first.reset();
    EXPECT_TRUE(second.Take());
    EXPECT_FALSE(second.TakenElsewhere());
    EXPECT_TRUE(fs::is_regular_file(folder / FolderLock::FILE_NAME));
}

TEST(FolderLock, AFolderNotMadeYetIsNeitherTakenNorMade) {
    test::TempFolder folder{"lock"};
    FolderLock lock(folder / "data");
    EXPECT_FALSE(lock.Take());
    EXPECT_FALSE(lock.TakenElsewhere());
    EXPECT_TRUE(lock.Problem().empty());
    EXPECT_FALSE(fs::exists(folder / "data"));
}

TEST(FolderLock, ARunKilledWhileHoldingItLetsItGo) {
    test::TempFolder folder{"lock"};
    int fds[2];
    // The child writes to the pipe only after its Take, so the parent's read waits until the lock
    // is held.
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock(folder.Path());
        const char held = lock.Take() ? 1 : 0;
        if (write(fds[1], &held, 1) != 1)
            _exit(2);
        // Keeps the lock held until the signal comes. The child leaves through _exit, so the
        // copied TempFolder's destructor does not run in it.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes read return 0 instead of
    // blocking for good.
    close(fds[1]);
    char held = 0;
    ASSERT_EQ(read(fds[0], &held, 1), 1);
    close(fds[0]);
    ASSERT_EQ(held, 1);
    FolderLock lock(folder.Path());
    EXPECT_FALSE(lock.Take());
    EXPECT_TRUE(lock.TakenElsewhere());
    kill(child, SIGKILL);
    // kill only sends the signal; the lock is sure to be free once the child has ended.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(lock.Take());
}

TEST(FolderLock, ALockFileThatIsALinkIsNotFollowed) {
    test::TempFolder folder{"lock"};
    const fs::path elsewhere = folder.Write("elsewhere.txt", "not the game's");
    fs::create_directories(folder / "data");
    fs::create_symlink(elsewhere, folder / "data" / FolderLock::FILE_NAME);
    FolderLock lock(folder / "data");
    EXPECT_FALSE(lock.Take());
    EXPECT_FALSE(lock.TakenElsewhere()) << "a fault, not another copy: the run saves as before";
    EXPECT_NE(lock.Problem().find(FolderLock::FILE_NAME), std::string::npos) << lock.Problem();
    // Take must not have truncated or written the file the link points to.
    EXPECT_EQ(folder.Read("elsewhere.txt"), "not the game's");
}

}  // namespace
}  // namespace platform
