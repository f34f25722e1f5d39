// whole_file.cpp -- WriteWhole: a string-returning writer run through warp's WriteFileWhole.
#include "whole_file.h"

#include <pairreg/warp.h>

#include <cstdio>
#include <new>

namespace stackrender {
namespace {

// Bridges writers that return a message string to WriteFileWhole, whose callback returns 1 or 0
// and fills a char buffer. WriteWhole passes the writer as context, Fill runs it, and both share
// this buffer size.
constexpr int kMessageCapacity = 4096;

int Fill(const char *file, void *context, char *error) {
  const FileFill &fill = *static_cast<const FileFill *>(context);
  std::string why;
  try {
    why = fill(file);
  } catch (const std::bad_alloc &) {
    why = std::string(file) + ": not enough memory to write it";
  }
  if (why.empty()) return 1;
  // A message too long for the buffer is cut, and WriteWhole strips the newline again.
  std::snprintf(error, kMessageCapacity, "%s\n", why.c_str());
  return 0;
}

}  // namespace

std::string WriteWhole(const std::string &path, const FileFill &fill) {
  char error[kMessageCapacity] = "";
  if (WriteFileWhole(path.c_str(), &Fill, const_cast<FileFill *>(&fill), error)) return "";
  std::string line = error;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace stackrender
