/*
 * Creates and removes a temporary directory; path_ stays empty on failure, so the destructor then
 * removes nothing.
 */
#include "support/scratch_dir.h"

#include <stdlib.h>
#include <string>
#include <system_error>

namespace quorvel::test {

ScratchDir::ScratchDir(Enter enter) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    if (enter == Enter::kYes) {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Leaving comes before removal, so the process does not stand in a deleted directory; the
    // error_code overloads do not throw.
    if (!saved_.empty()) std::filesystem::current_path(saved_, ignored);
    if (Made()) std::filesystem::remove_all(path_, ignored);
}

} // namespace quorvel::test
