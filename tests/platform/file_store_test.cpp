#include "platform/file_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/temp_dir.h"

namespace platform {
namespace {

// Each call makes a file of its own under the caller's naming, in the caller's folder,
// with the mode a new file gets; a folder that takes no file is a failure with its errno.
TEST(CreateUniqueFileTest, EachCallMakesItsOwnNewFileOrSaysWhyNot) {
  fenwolde::test::TempDir dir;
  const std::string before = dir.File("page.bmp.tmp");
  std::string first;
  std::string second;
  const int a = CreateUniqueFile(before, ".part", first);
  const int b = CreateUniqueFile(before, ".part", second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    EXPECT_EQ(name.rfind(before + std::to_string(getpid()) + "-", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
  }
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(fstat(a, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_NE(fcntl(a, F_GETFD) & FD_CLOEXEC, 0);
  close(a);
  close(b);

  std::string untouched = "as it was";
  errno = 0;
  EXPECT_EQ(CreateUniqueFile(dir.File("no-such-folder/x"), "", untouched), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(untouched, "as it was");
}

}  // namespace
}  // namespace platform
