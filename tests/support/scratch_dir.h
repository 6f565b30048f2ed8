// A scratch directory for a test: made under the system's temporary directory with a
// unique name, and removed with everything in it when the object goes. Entered, the
// test process works in it for that time and returns to where it was afterwards.
#pragma once

#include <filesystem>

namespace quorvel::test {

class ScratchDir {
public:
    enum class Enter { kNo, kYes };

    explicit ScratchDir(Enter enter = Enter::kNo);
    ~ScratchDir();
    ScratchDir(const ScratchDir&)            = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The directory; empty when it could not be made (Made() is then false).
    const std::filesystem::path& Path() const { return path_; }
    bool                         Made() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
    std::filesystem::path saved_; // the working directory to return to, when entered
};

} // namespace quorvel::test
