#include "main/startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/line_reader.h"
#include "base/platform.h"
#include "base/report.h"
#include "base/settings.h"
#include "base/table_sizes.h"
#include "base/text.h"
#include "base/version.h"
#include "game/book_play.h"
#include "game/session.h"
#include "movegen/move_list.h"
#include "search/variation.h"
#include "uci/uci_loop.h"
#include "xboard/command_loop.h"
#include "xboard/xboard_report.h"

namespace quorvel {

namespace {
constexpr const char* kHashOptionStem = "-hash-";  // followed by the megabytes of a named size
constexpr const char* kBookOption     = "-book";   // -book FILE: the opening book
constexpr const char* kNoBookOption   = "-nobook"; // no opening book

} // namespace

void ReadOptions(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        if (std::strcmp(argv[i], kNoBookOption) == 0) {
            bookFileName.clear();
            continue;
        }
        if (std::strcmp(argv[i], kBookOption) == 0) {
            ++i; // the next argument names the book
            bookFileName = i < argc && argv[i] != nullptr ? argv[i] : "";
            continue;
        }
        for (const TableSize& size : kTableSizes) {
            if (argv[i] != kHashOptionStem + std::to_string(size.megabytes)) continue;
            settings.memoryCommandAllowed = 0;
            settings.ttSizeBits           = size.bits;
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
    // The engine's reports are xboard texts until the first command chooses UCI.
    SetReportSink(RenderXboardReport);
    InstallInterruptHandler();
    IgnoreBrokenPipe();
    bookFileName = DefaultBookFile();
    SeedBookChoice(ChoiceSeed());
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
