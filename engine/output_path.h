// Path helpers of the image job: full paths, folder creation, the extension table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// The full form of path: relative paths resolved against the current directory, "." and
// ".." folded, '/' separators. None for a null or empty path or a full form longer than
// maxLength characters.
std::optional<std::string> FullPath(const char* path, std::size_t maxLength);

// Creates every folder named by the text before each '/' of path, left to right. Levels that
// exist or cannot be created are passed over; a last component without a '/' after it is not
// created. Nothing for an empty path.
void CreateFolderPath(const std::string& path);

// The file extension of an IMG_FMT_ code: "bmp", "emf", ..., "jpc"; "bmp" for any other code.
const char* GetFormatExtension(int format);

// True when path names a regular file that opens for reading.
bool FileExists(const std::string& path);

// True when path names a folder that could be entered. Does not change the current
// directory, so it is safe while other threads resolve relative paths.
bool FolderExists(const std::string& path);

}  // namespace engine
