#include "platform/staged_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/open_file.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace platform {
namespace {

using fenwolde::test::NamesIn;
using fenwolde::test::ReadFileBytes;
using fenwolde::test::WriteAll;

// A process that ends at once while a writer runs leaves no temporary file: the ones not
// yet committed are removed, a committed one stays, and a writer that made its file before
// the removal and writes it after cannot bring it back nor commit it. Run in a child, since
// the register stays locked.
TEST(StagedFileTest, RemovedBeforeAnAbruptExit) {
  fenwolde::test::TempDir dir;
  fenwolde::test::WriteFileBytes(dir.File("kept.txt"), "earlier");
  EXPECT_EXIT(
      {
        StagedFile committed(dir.File("done.txt"));
        WriteAll(committed.descriptor(), "done");
        committed.Commit();
        StagedFile pending(dir.File("kept.txt"));
        WriteAll(pending.descriptor(), "half");
        std::promise<void> made;
        std::promise<void> removed;
        std::promise<void> written;
        std::future<void> madeSeen = made.get_future();
        std::future<void> writtenSeen = written.get_future();
        std::thread late([&, removal = removed.get_future()] {
          StagedFile file(dir.File("late.txt"));
          made.set_value();
          removal.wait();
          WriteAll(file.descriptor(), "late");
          written.set_value();
          file.Commit();  // waits for the register until the end
        });
        late.detach();
        madeSeen.wait();
        RemoveStagedFilesBeforeExit();
        removed.set_value();
        writtenSeen.wait();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"done.txt", "kept.txt"}));
  EXPECT_EQ(ReadFileBytes(dir.File("kept.txt")), "earlier");
}

}  // namespace
}  // namespace platform
