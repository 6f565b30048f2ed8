// The words analysis hosts and match tools use: go mate, searchmoves in every go form,
// ranked lines (MultiPV), the conventional info fields, the move overhead, the depth cap
// of lone material held by its own position, and scores that do not depend on what the
// process searched before.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "search/clock.h"
#include "support/paced_engine.h"
#include "uci/uci_go.h"
#include "uci/uci_session.h"

namespace quorvel::test {
namespace {

class UciSearchWords : public UciSession { };

// One info line of an iteration, read word by word.
struct Info {
    int                      depth    = 0;
    int                      selDepth = -1; // -1: not shown
    int                      rank     = 0;  // multipv, 0: not shown
    int                      hashfull = -1;
    std::string              score; // "cp 31", "mate 3"
    std::vector<std::string> pv;
};

std::vector<Info> IterationLines(const std::string& reply) {
    std::vector<Info>  lines;
    std::istringstream in(reply);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("info depth ", 0) != 0 || line.find(" currmove ") != std::string::npos)
            continue;
        std::istringstream words(line);
        Info               info;
        std::string        word;
        words >> word; // info
        while (words >> word) {
            if (word == "depth") words >> info.depth;
            if (word == "seldepth") words >> info.selDepth;
            if (word == "multipv") words >> info.rank;
            if (word == "hashfull") words >> info.hashfull;
            if (word == "score") {
                std::string kind, value;
                words >> kind >> value;
                info.score = kind + " " + value;
            }
            if (word == "pv")
                while (words >> word) info.pv.push_back(word);
        }
        lines.push_back(info);
    }
    return lines;
}

// The move of the bestmove line ("" when none), and its ponder move.
std::string BestMove(const std::string& reply, std::string* ponder = nullptr) {
    const size_t at = reply.rfind("bestmove ");
    if (at == std::string::npos) return "";
    std::istringstream words(reply.substr(at, reply.find('\n', at) - at));
    std::string        word, best, reply2;
    words >> word >> best >> word >> reply2;
    if (ponder != nullptr) *ponder = reply2;
    return best;
}

int LastDepth(const std::string& reply) {
    const std::vector<Info> lines = IterationLines(reply);
    return lines.empty() ? 0 : lines.back().depth;
}

// go mate N: a proven mate in at most N moves ends the search with the mating move;
// otherwise the depth bound of 2N plies (or a smaller limit given with it) ends it.
TEST_F(UciSearchWords, GoMateEndsWhenTheMateIsProvenOrAtItsBound) {
    const char* const kMateIn3 = "position fen r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1";
    struct Case {
        const char* position;
        const char* go;
        const char* best;     // "" for any
        const char* score;    // the last line's score, "" for any
        int         maxDepth; // the last iteration at most
    };
    const Case kCases[] = {
        { kMateIn3, "go mate 3", "f6a6", "mate 3", 6 },
        { kMateIn3, "go mate 10", "f6a6", "mate 3", 20 },
        { "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go mate 1", "a1a8", "mate 1", 2 },
        { kMateIn3, "go mate 2", "", "", 4 },                    // no mate in 2: the bound ends it
        { "position startpos", "go mate 2", "", "", 4 },         // no mate at all
        { "position startpos", "go mate 0", "", "", 2 },         // read as a mate in 1
        { "position startpos", "go mate 4 depth 2", "", "", 2 }, // the depth still holds
        { kMateIn3, "go mate 3 wtime 60000 btime 60000", "f6a6", "mate 3", 6 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        ResetEngineStateQuietly();
        const std::string reply = Lines({ c.position, c.go });
        ASSERT_NE(BestMove(reply), "") << reply;
        if (*c.best) {
            EXPECT_EQ(BestMove(reply), c.best) << reply;
        }
        if (*c.score) {
            EXPECT_EQ(IterationLines(reply).back().score, c.score) << reply;
        }
        EXPECT_LE(LastDepth(reply), c.maxDepth) << reply;
        EXPECT_GE(LastDepth(reply), 1) << reply;
    }
}

// searchmoves limits the root to the legal moves it names in every go form; the
// variations and the best move stay within them, and a list without a legal move
// searches every move.
TEST_F(UciSearchWords, SearchmovesHoldsInEveryGoForm) {
    struct Case {
        const char*           go;
        const char*           heard;
        std::set<std::string> allowed; // empty: any legal move
        int                   depth;   // the last iteration, 0 for any
    };
    const Case kCases[] = {
        { "go depth 4 searchmoves a2a3 h2h3", "", { "a2a3", "h2h3" }, 4 },
        { "go searchmoves a2a3 h2h3 depth 4", "", { "a2a3", "h2h3" }, 4 },
        { "go nodes 5000 searchmoves g1f3", "", { "g1f3" }, 0 },
        { "go movetime 100 searchmoves b1c3 g1f3", "", { "b1c3", "g1f3" }, 0 },
        { "go wtime 5000 btime 5000 searchmoves d2d4", "", { "d2d4" }, 0 },
        { "go infinite searchmoves a2a4 b2b4", "stop\n", { "a2a4", "b2b4" }, 0 },
        { "go ponder wtime 3000 btime 3000 searchmoves c2c4 f2f4", "ponderhit\n",
            { "c2c4", "f2f4" }, 0 },
        { "go ponder searchmoves e2e3", "stop\n", { "e2e3" }, 0 },
        { "go depth 3 searchmoves e2e5 f2f3 zz", "", { "f2f3" }, 3 },
        { "go depth 3 searchmoves e2e5 e1e2", "", {}, 3 }, // none legal: all moves
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.go);
        ResetEngineStateQuietly();
        Hear(c.heard);
        const std::string reply = Lines({ "position startpos", c.go });
        const std::string best  = BestMove(reply);
        ASSERT_NE(best, "") << reply;
        std::set<std::string> firsts;
        for (const Info& info : IterationLines(reply))
            if (!info.pv.empty()) firsts.insert(info.pv[0]);
        firsts.insert(best);
        if (c.allowed.empty()) {
            EXPECT_EQ(best.size(), 4u) << reply;
        } else {
            for (const std::string& first : firsts) EXPECT_EQ(c.allowed.count(first), 1u) << reply;
        }
        if (c.depth > 0) {
            EXPECT_EQ(LastDepth(reply), c.depth) << reply;
        }
    }
}

// The first move of each line of one iteration, by rank.
std::vector<std::vector<Info>> RankedIterations(const std::string& reply) {
    std::vector<std::vector<Info>> depths;
    for (const Info& info : IterationLines(reply)) {
        if (depths.size() < size_t(info.depth)) depths.resize(size_t(info.depth));
        depths[size_t(info.depth) - 1].push_back(info);
    }
    return depths;
}

int Centipawns(const std::string& score) {
    if (score.rfind("cp ", 0) == 0) return std::stoi(score.substr(3));
    const int moves = std::stoi(score.substr(5));
    return moves > 0 ? 100000 - moves : -100000 - moves;
}

// With MultiPV k every iteration prints k lines ranked 1..k with different first moves,
// best first, and the best move is rank 1's; with fewer root moves, one line per move.
TEST_F(UciSearchWords, MultiPvRanksTheLinesOfEachIteration) {
    struct Case {
        const char* lines;
        const char* position;
        const char* go;
        size_t      ranks; // lines per iteration
    };
    const Case kCases[] = {
        { "3", "position startpos", "go depth 5", 3 },
        { "3", "position startpos moves e2e4 e7e5 g1f3", "go nodes 20000", 3 },
        { "4", "position startpos", "go depth 4 searchmoves e2e4 d2d4", 2 },
        { "32", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 3", 17 },
        { "2", "position fen r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "go mate 3", 2 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.lines) + " " + c.position + " / " + c.go);
        ResetEngineStateQuietly();
        const std::string reply
            = Lines({ std::string("setoption name MultiPV value ") + c.lines, c.position, c.go });
        const std::vector<std::vector<Info>> depths = RankedIterations(reply);
        ASSERT_FALSE(depths.empty()) << reply;
        for (const std::vector<Info>& iteration : depths) {
            ASSERT_EQ(iteration.size(), c.ranks) << reply;
            std::set<std::string> firsts;
            for (size_t r = 0; r < iteration.size(); ++r) {
                EXPECT_EQ(iteration[r].rank, int(r + 1)) << reply;
                ASSERT_FALSE(iteration[r].pv.empty()) << reply;
                firsts.insert(iteration[r].pv[0]);
                if (r > 0) {
                    EXPECT_GE(Centipawns(iteration[r - 1].score), Centipawns(iteration[r].score))
                        << reply;
                }
            }
            EXPECT_EQ(firsts.size(), c.ranks) << reply;
        }
        EXPECT_EQ(BestMove(reply), depths.back()[0].pv[0]) << reply;
    }
}

// The info line without its clock-dependent words.
std::string WithoutTimes(const std::string& reply) {
    std::istringstream in(reply);
    std::string        out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            if (word == "time" || word == "nps") {
                words >> word;
                continue;
            }
            out += word + " ";
        }
        out += "\n";
    }
    return out;
}

// MultiPV 1 is the search without the option, line for line.
TEST_F(UciSearchWords, MultiPvOneIsTheSingleLineSearch) {
    for (const char* go : { "go depth 5", "go nodes 30000" }) {
        SCOPED_TRACE(go);
        ResetEngineStateQuietly();
        const std::string plain = Lines({ "position startpos moves d2d4", go });
        ResetEngineStateQuietly();
        const std::string one
            = Lines({ "setoption name MultiPV value 1", "position startpos moves d2d4", go });
        EXPECT_EQ(WithoutTimes(one), WithoutTimes(plain));
        EXPECT_EQ(one.find("multipv"), std::string::npos) << one;
    }
}

// Every iteration line shows the deepest ply reached (at least the depth, the capture
// search included) and how full the table is; the options are offered and checked.
TEST_F(UciSearchWords, InfoFieldsAndOptions) {
    const std::string       reply = Lines({ "position startpos moves e2e4", "go depth 6" });
    const std::vector<Info> lines = IterationLines(reply);
    ASSERT_FALSE(lines.empty()) << reply;
    for (const Info& info : lines) {
        EXPECT_GE(info.selDepth, 1) << reply;
        EXPECT_GE(info.hashfull, 0) << reply;
        EXPECT_LE(info.hashfull, 1000) << reply;
    }
    EXPECT_GT(lines.back().selDepth, lines.back().depth) << reply;
    EXPECT_GT(lines.back().hashfull, 0) << reply;

    const std::string options = Lines({ "uci" });
    EXPECT_NE(
        options.find("option name MultiPV type spin default 1 min 1 max 255\n"), std::string::npos)
        << options;
    EXPECT_NE(options.find("option name Move Overhead type spin default 50 min 0 max 5000\n"),
        std::string::npos)
        << options;
    EXPECT_EQ(Lines({ "setoption name MultiPV value 0" }),
        "info string MultiPV takes 1 to 255, not '0'\n");
    EXPECT_EQ(Lines({ "setoption name Move Overhead value x" }),
        "info string Move Overhead takes 0 to 5000, not 'x'\n");
}

// The move overhead is left free by the hard limit of every timed go.
TEST_F(UciSearchWords, MoveOverheadIsLeftFree) {
    struct Case {
        const char* overhead;
        const char* go;
        int64_t     hardLimit;
    };
    const Case kCases[] = {
        { "50", "movetime 1000", 900 },         // the margin of a time per move is larger
        { "300", "movetime 1000", 700 },        // the overhead is
        { "50", "movetime 200", 150 },          // the overhead is larger than the tenth
        { "0", "movetime 200", 180 },           // no overhead: the tenth alone
        { "50", "wtime 1200 btime 1200", 30 },  // three shares of 10 ms
        { "380", "wtime 1200 btime 1200", 20 }, // a third of the clock less the overhead
        { "400", "wtime 1200 btime 1200", 0 },
    };
    Lines({ "isready" }); // the configuration's time share
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.overhead) + " / " + c.go);
        Lines({ std::string("setoption name Move Overhead value ") + c.overhead });
        ApplyGoLimits(ReadGoLimits(c.go));
        EXPECT_EQ(HardLimitMs(), c.hardLimit);
    }
}

// The depth cap of a position where the side to move has only its king and pawns
// belongs to that position's searches: a later position searches to its limit.
TEST_F(UciSearchWords, LoneMaterialCapsOnlyItsOwnPosition) {
    const std::string capped
        = Lines({ "position fen 8/1P3k2/8/8/8/8/5Kp1/8 w - - 0 1", "go depth 14" });
    EXPECT_EQ(LastDepth(capped), 10) << capped;
    const std::string rook
        = Lines({ "position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "go depth 14" });
    EXPECT_EQ(LastDepth(rook), 14) << rook;
    // The rook's side to move again, after the pawns' side: still uncapped.
    const std::string again
        = Lines({ "position fen 8/8/8/4k3/8/8/8/R3K3 b - - 0 1", "go depth 12" });
    EXPECT_EQ(LastDepth(again), 10) << again; // Black has its king alone
    const std::string white
        = Lines({ "position fen 8/8/4k3/8/8/8/8/R3K3 w - - 0 1", "go depth 13" });
    EXPECT_EQ(LastDepth(white), 13) << white;
}

// The score of the last iteration of a search.
std::string LastScore(const std::string& reply) {
    const std::vector<Info> lines = IterationLines(reply);
    return lines.empty() ? "" : lines.back().score;
}

// After ucinewgame a position scores the same whatever the process searched before,
// the first search of the process included; a symmetric position scores the same for
// either side to move.
TEST_F(UciSearchWords, ScoresDoNotDependOnWhatWasSearchedBefore) {
    const std::string kStart  = "position startpos";
    const std::string kEnding = "position fen 4k3/pp4pp/8/8/8/8/PP4PP/4K3 w - - 0 1";
    const std::string kMirror = "position fen 4k3/pp4pp/8/8/8/8/PP4PP/4K3 b - - 0 1";
    const std::string first   = LastScore(Lines({ kStart, "go depth 6" }));
    ASSERT_NE(first, "");
    const char* const kBetween[] = { "position startpos moves e2e4",
        "position startpos moves e2e4 c7c5", "position fen 8/1P3k2/8/8/8/8/5Kp1/8 b - - 0 1",
        "position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1" };
    std::string       ending, mirror;
    for (const char* between : kBetween) {
        SCOPED_TRACE(between);
        Lines({ between, "go depth 5" });
        EXPECT_EQ(LastScore(Lines({ "ucinewgame", kStart, "go depth 6" })), first);
        const std::string e = LastScore(Lines({ "ucinewgame", kEnding, "go depth 7" }));
        const std::string m = LastScore(Lines({ "ucinewgame", kMirror, "go depth 7" }));
        if (ending.empty()) ending = e, mirror = m;
        EXPECT_EQ(e, ending);
        EXPECT_EQ(m, mirror);
    }
    EXPECT_EQ(ending, mirror);
}

// After a search has run for a second, the root move being searched is named.
TEST(UciSearchWordsBinary, CurrmoveAfterASecond) {
    PacedEngine engine;
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitFor("uciok\n", 0));
    engine.Send("position startpos");
    const size_t start = engine.Mark();
    engine.Send("go infinite");
    ASSERT_TRUE(engine.WaitFor(" currmovenumber ", start)) << engine.Since(start);
    engine.Send("stop");
    ASSERT_TRUE(engine.WaitFor("bestmove ", start));
    const std::string text = engine.Since(start);
    const size_t      at   = text.find(" currmove ");
    const std::string line
        = text.substr(text.rfind('\n', at) + 1, text.find('\n', at) - text.rfind('\n', at) - 1);
    std::istringstream words(line);
    std::string        info, depth, currmove, move, number;
    int                d = 0, n = 0;
    words >> info >> depth >> d >> currmove >> move >> number >> n;
    EXPECT_EQ(info + depth + currmove + number, "infodepthcurrmovecurrmovenumber") << line;
    EXPECT_GE(d, 1) << line;
    EXPECT_GE(n, 1) << line;
    EXPECT_LE(n, 20) << line;
    EXPECT_EQ(move.size(), 4u) << line;
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

} // namespace
} // namespace quorvel::test
