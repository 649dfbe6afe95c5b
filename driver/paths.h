// Small text and file-system helpers of the driver: the VX_PATH search path,
// splitting strings and paths, and looking files up.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvanta::zol {

// The directories of VX_PATH in the order written; filled once by the entry
// function before the command line is read.
extern std::vector<std::string> searchPath;

// The pieces between separators, empty ones included; a separator at the
// very end yields no empty last piece, and an empty text no piece at all.
std::vector<std::string> splitString(const std::string& text, char separator);

// True with `value` set when the variable exists (also when it is empty).
bool getEnvironment(const std::string& name, std::string& value);

// Appends every argument after the program name.
bool argumentsToVector(int argc, char** argv, std::vector<std::string>& args);

// Opens a file for reading: the descriptor, or -1 with errno set. A directory
// fails with EISDIR instead of opening as an unreadable file.
int openForReading(const std::string& path);

// Whether the file exists and may be read, without opening it (a FIFO keeps
// its data for the one real open); false for a directory.
bool fileExists(const std::string& path);

// The path to open for `name`: an absolute name unchanged, the name itself
// when it exists, else the first directory of `directories` holding it (empty
// entries are skipped), else the name unchanged.
std::string findInSearchPath(const std::string& name, const std::vector<std::string>& directories);

// The part after the last "/", or the whole path.
std::string fileNameOf(const std::string& path);

// {stem, extension} split at the last "." anywhere in the text, the "."
// starting the extension; without a "." the extension is empty.
std::pair<std::string, std::string> splitExtension(const std::string& name);

}  // namespace orvanta::zol
