// Where tests find their input files.
#pragma once

#include <string>
#include <vector>

namespace fenwolde::test {

// Absolute path of a file in the shared corpus of real-world PDFs.
std::string CorpusPath(const std::string& name);

// Absolute path of a generated fixture (tests/fixtures/make_fixtures.py writes them
// into the build tree before the tests run).
std::string FixturePath(const std::string& name);

// Absolute path of a file in the source tree (relative to the repository root).
std::string SourcePath(const std::string& relative);

bool FileExists(const std::string& path);

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Creates or replaces the file at `path` with exactly `bytes`.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Names in `folder`, hidden ones included (a temporary file left behind shows), sorted;
// none when it cannot be read.
std::vector<std::string> NamesIn(const std::string& folder);

// Whether a file in `folder` or a folder within it (where a staged file is written) holds
// exactly `bytes`; false when the folder cannot be read.
bool SomeFileHolds(const std::string& folder, const std::string& bytes);

}  // namespace fenwolde::test

// Skips the current test when a corpus or fixture file is missing, naming it.
#define FENWOLDE_REQUIRE_FILE(path)                                                \
  do {                                                                             \
    if (!::fenwolde::test::FileExists(path)) GTEST_SKIP() << "missing " << (path); \
  } while (0)
