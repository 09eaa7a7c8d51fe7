/*
 * Tests ClaimSingleInstance by making every claim in a forked child, which sends its result back
 * as one byte through a pipe and keeps the claim until the parent closes a second pipe. The
 * fixture points XDG_RUNTIME_DIR at a temporary folder, so the lock file is made there as the name
 * plus ".lock". A claim's lifetime is therefore the child's lifetime.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using platform::ClaimSingleInstance;
using platform::InstanceClaim;

// A child process that claims `name` and keeps what it got until Release(). The claims
// run in children so the test process itself never holds a lock.
class ClaimingProcess {
 public:
  explicit ClaimingProcess(const std::string& name) {
    int result_pipe[2];
    int release_pipe[2];
    // If either pipe cannot be made, no child is forked and claim() stays empty, so every
    // expectation on it fails.
    if (::pipe(result_pipe) != 0 || ::pipe(release_pipe) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(result_pipe[0]);
      ::close(release_pipe[1]);
      // The InstanceClaim value travels as a single char and is cast back on the parent's side, so
      // its values must fit in a char.
      const char claim = static_cast<char>(ClaimSingleInstance(name));
      (void)!::write(result_pipe[1], &claim, 1);
      // The child closed its own write end of the release pipe, so this read sees end-of-file as
      // soon as the parent closes release_.
      char ignored;
      (void)!::read(release_pipe[0], &ignored, 1);  // returns when the parent lets go
      ::_exit(0);
    }
    ::close(result_pipe[1]);
    ::close(release_pipe[0]);
    // Closing this descriptor is the only signal that ends the child.
    release_ = release_pipe[1];
    char claim = -1;
    // If the fork failed, or the child ended without writing, claim_ stays empty.
    if (pid_ > 0 && ::read(result_pipe[0], &claim, 1) == 1) claim_ = static_cast<InstanceClaim>(claim);
    ::close(result_pipe[0]);
  }
  // A temporary ClaimingProcess is destroyed at the end of its statement, so its child is gone
  // before the next statement claims again.
  ~ClaimingProcess() { Release(); }

  std::optional<InstanceClaim> claim() const { return claim_; }

  // Ends the child and with it its lock.
  void Release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    // Waiting makes sure the child has exited, and its lock is gone, before the caller claims
    // again.
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    // Resetting both fields makes a second Release, such as the one in the destructor, do nothing.
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  std::optional<InstanceClaim> claim_;
};

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override { env_.Set("XDG_RUNTIME_DIR", runtime_.path()); }
  fenwolde::test::TempDir runtime_;
  fenwolde::test::ScopedEnvironment env_;
};

TEST_F(SingleInstance, SecondClaimFailsWhileTheFirstLivesAndSucceedsAfter) {
  ClaimingProcess first("fenwolde");
  EXPECT_EQ(first.claim(), InstanceClaim::kFirst);
  EXPECT_TRUE(std::filesystem::exists(runtime_.File("fenwolde.lock")));

  EXPECT_EQ(ClaimingProcess("fenwolde").claim(), InstanceClaim::kAlreadyRunning);
  first.Release();
  EXPECT_EQ(ClaimingProcess("fenwolde").claim(), InstanceClaim::kFirst);
}

TEST_F(SingleInstance, DifferentNamesDoNotMeet) {
  ClaimingProcess first("fenwolde");
  EXPECT_EQ(first.claim(), InstanceClaim::kFirst);
  EXPECT_EQ(ClaimingProcess("fenwolde-copy").claim(), InstanceClaim::kFirst);
}

TEST_F(SingleInstance, NoUsableLockIsNotAnotherInstance) {
  // Neither an empty name nor a runtime folder that does not exist may be reported as another
  // instance running.
  EXPECT_EQ(ClaimingProcess("").claim(), InstanceClaim::kUnavailable);
  env_.Set("XDG_RUNTIME_DIR", runtime_.File("missing"));
  EXPECT_EQ(ClaimingProcess("fenwolde").claim(), InstanceClaim::kUnavailable);
}

}  // namespace
