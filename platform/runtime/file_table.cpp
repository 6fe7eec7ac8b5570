#include "platform/runtime/file_table.h"

namespace platform {

int FileTable::add(std::FILE* stream) {
    int number = 1;
    while (files_.contains(number)) {
        ++number;
    }
    files_.emplace(number, stream);
    return number;
}

void FileTable::close(int fileNumber) {
    const auto it = files_.find(fileNumber);
    if (it != files_.end()) {
        std::fclose(it->second);
        files_.erase(it);
    }
}

int FileTable::closeAll() {
    const int count = openCount();
    for (auto& [number, stream] : files_) {
        std::fclose(stream);
    }
    files_.clear();
    return count;
}

FileTable& fileTable() {
    static FileTable table;
    return table;
}

} // namespace platform
