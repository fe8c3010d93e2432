// The floor of a conversion on this machine: read the log's bytes, then write
// as many bytes into as many files as the export wrote, each made durable
// under a temporary name, renamed, and its folder made durable, as every file
// the program writes. Files folder/floor_N.bin; false when any step failed.
// Without a log (""), only the writing, each file's pages let go once it is
// durable: the time the disk takes for those bytes with nothing else to do.
#pragma once

#include <string>

bool WriteFloor(const std::string& log, const std::string& folder, long long files, long long bytes);
std::string FloorFile(const std::string& folder, long long n);
