// Every variation the engine prints is legal from the root of its search: a few hundred
// searches under both protocols (complete, cut by a node budget or the clock, stopped,
// pondered and hit, analysis, several ranked lines) have each printed line replayed
// through the move generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "game/fen.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/game_state.h"
#include "search/stats.h"
#include "support/capture.h"
#include "uci/uci_output.h"
#include "uci/uci_position.h"
#include "uci/uci_session.h"
#include "xboard/command_loop.h"
#include "xboard/engine_session.h"

namespace quorvel::test {
namespace {

// The positions: the perft positions, and middle games and endings where the searches
// change their minds (the second rook ending stopped with a rook move from an emptied
// square before the variations were cut).
std::vector<std::string> ReplayPositions() {
    std::vector<std::string> fens;
    std::ifstream            in(std::string(QUORVEL_TEST_DATA) + "/perft.epd");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(" ;")));
    for (const char* fen : { "2kr3r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/2KR3R w - - 0 15",
             "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
             "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 40", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
             "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "8/1P3k2/8/8/8/8/5Kp1/8 w - - 0 1",
             "4k3/pp4pp/8/8/8/8/PP4PP/4K3 b - - 0 1",
             "3r2k1/1p3ppp/p7/8/8/P4N2/1P3PPP/3R2K1 b - - 0 25" })
        fens.push_back(fen);
    return fens;
}

// The coordinate text of a legal move of the current position that the word names,
// "" when none: a coordinate word (e2e4, e7e8q), or the engine's own text (Ng1-f3,
// e4xd5, 0-0, with the capture search's leading dot), whose promotion letter the dot
// may have pushed out (a queen is then assumed).
std::string LegalMoveFor(std::string word) {
    if (!word.empty() && word[0] == '.') word.erase(0, 1);
    std::string wanted;
    if (word == "0-0" || word == "0-0-0") {
        const bool white = sideToMove == kWhite;
        wanted
            = std::string(white ? "e1" : "e8") + (word == "0-0" ? "g" : "c") + (white ? "1" : "8");
    } else {
        static const std::regex kEngineText("[NBRQK]?([a-h][1-8])[-x]([a-h][1-8])([nbrqNBRQ]?)");
        static const std::regex kCoordinates("([a-h][1-8])([a-h][1-8])([nbrq]?)");
        std::smatch             m;
        if (!std::regex_match(word, m, kEngineText) && !std::regex_match(word, m, kCoordinates))
            return "";
        wanted = m[1].str() + m[2].str() + m[3].str();
        for (char& c : wanted) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    Move*         list  = nullptr;
    const uint8_t count = GenerateMoves(list);
    std::string   found;
    for (int i = 0; i < count; ++i) {
        const std::string text = UciMoveText(list[i]);
        const bool        promotionLeftOut
            = wanted.size() == 4 && text.size() == 5 && text.compare(0, 4, wanted) == 0;
        if (text == wanted || (promotionLeftOut && text[4] == 'q')) found = text;
    }
    ReleaseMoveList(list);
    return found;
}

// Replays the words from the FEN; returns "" or what went wrong.
std::string Replay(const std::string& fen, const std::vector<std::string>& words) {
    std::string error;
    bool        loaded = false;
    CaptureStdout([&] { loaded = LoadFen(fen, error); });
    if (!loaded) return "FEN not loaded: " + error;
    int         made = 0;
    std::string wrong;
    for (const std::string& word : words) {
        const std::string move = LegalMoveFor(word);
        Move              m {};
        if (move.empty() || !FindCoordinateMove(move, m)) {
            wrong = "move " + std::to_string(made + 1) + " (" + word + ") is not legal";
            break;
        }
        MakeMove(m);
        ++made;
    }
    for (; made > 0; --made) UnmakeMove();
    return wrong;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream       in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The variations of a UCI reply: every pv, and the best move with its ponder move.
std::vector<std::vector<std::string>> UciVariations(const std::string& reply) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream                    in(reply);
    for (std::string line; std::getline(in, line);) {
        const size_t pv = line.find(" pv ");
        if (line.rfind("info ", 0) == 0 && pv != std::string::npos)
            lines.push_back(Words(line.substr(pv + 4)));
        if (line.rfind("bestmove ", 0) == 0) {
            std::vector<std::string> words = Words(line);
            std::vector<std::string> best  = { words[1] };
            if (words.size() >= 4 && words[3] != "0000") best.push_back(words[3]);
            if (words[1] != "0000") lines.push_back(best);
        }
    }
    return lines;
}

// The variations of xboard thinking lines (depth, score, time, nodes, the moves in
// rows), continued rows joined.
std::vector<std::vector<std::string>> XboardVariations(const std::string& output) {
    static const std::regex               kThinking("^ ?\\d{1,2} -?\\d+ \\d+ \\d+ (.*)$");
    static const std::string              kContinued(21, ' ');
    std::vector<std::vector<std::string>> lines;
    std::istringstream                    in(output);
    bool                                  open = false;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, kThinking)) {
            lines.push_back(Words(m[1]));
            open = true;
        } else if (open && line.rfind(kContinued, 0) == 0) {
            for (const std::string& w : Words(line)) lines.back().push_back(w);
        } else {
            open = false;
        }
    }
    // A pawn's text begins with a blank, so its capture-search mark stands alone; the
    // remark of a mate found in analysis, in brackets, follows the moves.
    for (std::vector<std::string>& line : lines) {
        line.erase(std::find_if(line.begin(), line.end(),
                       [](const std::string& w) { return !w.empty() && w[0] == '('; }),
            line.end());
        line.erase(std::remove(line.begin(), line.end(), "."), line.end());
    }
    return lines;
}

class UciReplay : public UciSession { };

TEST_F(UciReplay, EveryPrintedVariationIsLegal) {
    struct Form {
        const char* options;
        const char* go;
        const char* heard;
    };
    const Form kForms[] = {
        { "", "go depth 4", "" },
        { "", "go nodes 700", "" },
        { "", "go nodes 1500", "" },
        { "", "go nodes 3000", "" },
        { "", "go nodes 6000", "" },
        { "", "go nodes 12000", "" },
        { "", "go nodes 25000", "" },
        { "", "go movetime 30", "" },
        { "", "go infinite", "stop\n" },
        { "", "go ponder wtime 1000 btime 1000", "ponderhit\n" },
        { "", "go ponder", "stop\n" },
        { "", "go mate 2", "" },
        { "setoption name MultiPV value 3", "go nodes 6000", "" },
    };
    int searches = 0, variations = 0;
    for (const std::string& fen : ReplayPositions()) {
        for (const Form& form : kForms) {
            SCOPED_TRACE(fen + " / " + form.go);
            ResetEngineStateQuietly();
            if (*form.options) Lines({ form.options });
            Hear(form.heard);
            const std::string reply = Lines({ "position fen " + fen, form.go });
            ASSERT_NE(reply.find("bestmove "), std::string::npos) << reply;
            ++searches;
            for (const std::vector<std::string>& line : UciVariations(reply)) {
                ++variations;
                EXPECT_EQ(Replay(fen, line), "") << reply;
            }
        }
    }
    EXPECT_GE(searches, 250);
    EXPECT_GE(variations, 1000);
}

// The xboard searches run in-process with an input that stays open and empty, so that
// the end of input stops none of them; the move-now searches go through the command
// loop, which hears the ? during the search.
class XboardReplay : public EngineSession {
protected:
    void SetUp() override {
        EngineSession::SetUp();
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        input_  = fdopen(ends[0], "r");
        writer_ = ends[1];
    }
    void TearDown() override {
        SetEngineInput(stdin);
        std::fclose(input_);
        close(writer_);
        EngineSession::TearDown();
    }
    // Sets up the position with thinking output on and the node budget, runs the lines
    // and, unless they searched themselves, lets the engine play its turn.
    std::string Search(
        const std::string& fen, const std::vector<std::string>& lines, bool turn, uint32_t nodes) {
        StartProcess();
        SetEngineInput(input_);
        nodeLimit = nodes;
        return CaptureStdout([&] {
            for (const std::string& line : { std::string("xboard"), std::string("protover 2"),
                     std::string("force"), std::string("post"), "setboard " + fen })
                HandleLine((line + "\n").c_str());
            for (const std::string& line : lines) HandleLine((line + "\n").c_str());
            if (!turn) return;
            computerSide = sideToMove;
            forceMode    = 0;
            try {
                EngineTurn();
            } catch (const ProcessEnded&) { }
        });
    }

private:
    FILE* input_  = nullptr;
    int   writer_ = -1; // kept open: the input never ends
};

TEST_F(XboardReplay, EveryPrintedVariationIsLegal) {
    struct Form {
        std::vector<std::string> lines; // after the position is set up
        uint32_t                 nodes; // the node budget, kNoNodeLimit for none
        bool                     turn;  // the engine plays its turn after the lines
    };
    const Form kForms[] = {
        { { "sd 4" }, kNoNodeLimit, true },
        { { "sd 40" }, 1000, true },
        { { "sd 40" }, 2500, true },
        { { "sd 40" }, 6000, true },
        { { "sd 40" }, 15000, true },
        { { "time 100", "otim 100" }, kNoNodeLimit, true },
        { { "analyze" }, 8000, false },
    };
    int searches = 0, variations = 0;
    for (const std::string& fen : ReplayPositions()) {
        // Move now: the command loop hears the ? during the search and stops it once
        // its first iteration is complete.
        {
            SCOPED_TRACE(fen + " / ?");
            StartProcess();
            const std::string output
                = Run("xboard\nprotover 2\nforce\npost\nsetboard " + fen + "\nsd 40\ngo\n?\n");
            ++searches;
            for (const std::vector<std::string>& line : XboardVariations(output)) {
                ++variations;
                EXPECT_EQ(Replay(fen, line), "") << output;
            }
        }
        for (const Form& form : kForms) {
            SCOPED_TRACE(fen + " / " + form.lines[0]);
            const std::string output = Search(fen, form.lines, form.turn, form.nodes);
            nodeLimit                = kNoNodeLimit;
            ++searches;
            for (const std::vector<std::string>& line : XboardVariations(output)) {
                ++variations;
                EXPECT_EQ(Replay(fen, line), "") << output;
            }
        }
    }
    EXPECT_GE(searches, 150);
    EXPECT_GE(variations, 600);
}

} // namespace
} // namespace quorvel::test
