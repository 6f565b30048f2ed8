#include "main/startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/line_reader.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/version.h"
#include "game/session.h"
#include "movegen/move_list.h"
#include "search/variation.h"
#include "uci/uci_loop.h"
#include "xboard/command_loop.h"

namespace quorvel {

namespace {
bool IsBlankText(const char* text) {
    for (const char* p = text; *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

struct HashOption {
    const char* name;
    int         bits;
};
constexpr HashOption kHashOptions[] = { { "-hash-3", 16 }, { "-hash-6", 17 }, { "-hash-12", 18 },
    { "-hash-22", 20 }, { "-hash-32", 19 }, { "-hash-82", 22 }, { "-hash-164", 23 } };
} // namespace

void ReadOptions(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        for (const HashOption& option : kHashOptions) {
            if (std::strcmp(argv[i], option.name) != 0) continue;
            settings.memoryCommandAllowed = 0;
            settings.ttSizeBits           = option.bits;
            ++i; // the next argument is skipped unexamined
            break;
        }
    }
}

void PrintBanner() {
    std::printf("\nQuorvel chess engine v%s\n", kEngineVersion);
    std::printf("------------------------------\n");
    std::printf("\n--------\n");
    std::printf("\nThis version of Quorvel is Winboard only!.\n");
    std::printf("\nIt must be loaded into a Winboard compatible\n");
    std::printf("\nchess gui interface.\n\n");
    std::printf("Type 'quit' to terminate\n\n");
    std::printf("\n> ");
}

int RunEngine(int argc, const char* const* argv) {
    computerSide = 0;
    MakeStreamsUnbuffered();
    InstallInterruptHandler();
    ReadOptions(argc, argv);
    PrintBanner();
    // The first command chooses the protocol for the rest of the process: uci for the
    // UCI front end, anything else for the xboard command loop. Blank lines before it
    // are passed over, as the command loop passes them over.
    bool read = ReadInputLine(inputLine);
    while (read && IsBlankText(inputLine)) read = ReadInputLine(inputLine);
    if (read) {
        if (IsUciCommand(inputLine))
            UciLoop(inputLine);
        else
            CommandLoop(inputLine);
    }
    PrintAllocationCounts();
    return 0;
}

} // namespace quorvel
