// The files opened through the run-time, by file number, so that "close all files" can close
// every one of them.
#pragma once

#include <cstdio>
#include <map>

namespace platform {

class FileTable {
  public:
    // Takes ownership of an open stream under the first free file number, which it returns.
    int add(std::FILE* stream);
    void close(int fileNumber);
    // Closes every open file; returns how many were open.
    int closeAll();
    int openCount() const { return static_cast<int>(files_.size()); }

  private:
    std::map<int, std::FILE*> files_;
};

FileTable& fileTable();

} // namespace platform
