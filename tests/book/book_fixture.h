// Small book files for the tests: entries written in the Polyglot format to a file
// of their own, removed with the fixture.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "book/book.h"

namespace quorvel::test {

// A book move as the format writes it (files and ranks counted from 0; promotion
// 1 knight to 4 queen), from coordinates such as e2e4.
inline uint16_t BookMoveWord(const std::string& coordinates, int promotion = 0) {
    const auto field = [&](int i) { return uint16_t(coordinates[i] - (i % 2 == 0 ? 'a' : '1')); };
    return uint16_t(field(2) | field(3) << 3 | field(0) << 6 | field(1) << 9 | promotion << 12);
}

// Writes the entries, in the order given, less cutBytes at the end, to a new file.
class BookFile {
public:
    explicit BookFile(const std::vector<BookEntry>& entries, size_t cutBytes = 0) {
        static int count = 0;
        path_            = (std::filesystem::temp_directory_path()
            / ("quorvel-book-" + std::to_string(::getpid()) + "-" + std::to_string(++count)))
                    .string();
        std::string bytes;
        for (const BookEntry& e : entries) {
            const uint64_t fields[4][2]
                = { { e.key, 8 }, { e.move, 2 }, { e.weight, 2 }, { e.learn, 4 } };
            for (const auto& [value, width] : fields)
                for (int i = int(width) - 1; i >= 0; --i) bytes += char((value >> (8 * i)) & 0xFF);
        }
        bytes.resize(bytes.size() - cutBytes);
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~BookFile() { std::filesystem::remove(path_); }
    BookFile(const BookFile&)                     = delete;
    BookFile&          operator=(const BookFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace quorvel::test
