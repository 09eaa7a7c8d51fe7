#include "platform/staged_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace platform {
namespace {

using fenwolde::test::NamesIn;
using fenwolde::test::ReadFileBytes;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A process that ends at once while writers run leaves no temporary file: the ones not yet
// committed are removed, a committed one stays, and no writer can make or commit another
// before the end. Run in a child, since the register stays locked.
TEST(StagedFileTest, RemovedBeforeAnAbruptExit) {
  fenwolde::test::TempDir dir;
  WriteBytes(dir.File("kept.txt"), "earlier");
  EXPECT_EXIT(
      {
        StagedFile committed(dir.File("done.txt"));
        WriteBytes(committed.path(), "done");
        committed.Commit();
        StagedFile pending(dir.File("kept.txt"));
        WriteBytes(pending.path(), "half");
        std::thread late([&] {
          StagedFile blocked(dir.File("late.txt"));  // waits for the register until the end
          WriteBytes(blocked.path(), "late");
        });
        late.detach();
        RemoveStagedFilesBeforeExit();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"done.txt", "kept.txt"}));
  EXPECT_EQ(ReadFileBytes(dir.File("kept.txt")), "earlier");
}

}  // namespace
}  // namespace platform
