// The engine's turn: resignation and its count, the insufficient-material claim,
// the announcement, mate or stalemate on the board, the own-mate stop, the endgame announcement,
// the draw-offer schedule, the answer to the opponent's offer, and the depth limit 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "game/census.h"
#include "game/engine_turn.h"
#include "game/fen.h"
#include "position/board.h"
#include "position/move.h"
#include "xboard/engine_session.h"

namespace quorvel::test {
namespace {

// The engine (White) is two queens down, the engine (White) is a pawn down, about
// even, a pawn up; and a mate in one for White.
const char* const kLost      = "k7/8/8/8/8/8/qq6/7K w - - 0 1";
const char* const kPawnDown  = "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1";
const char* const kEven      = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const kPawnUp    = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
const char* const kMateInOne = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class EngineTurnTest : public EngineSession {
protected:
    void SetUp() override {
        EngineSession::SetUp();
        settings.showThinking = 0;
    }
    // Sets up the position and runs one engine turn for the side to move.
    std::string Turn(const char* fen, int depth = 2) {
        std::string error;
        EXPECT_TRUE(LoadFen(fen, error)) << error;
        Line("sd " + std::to_string(depth)); // a depth limit and a budget that never runs out
        computerSide = sideToMove;
        forceMode    = 0;
        fenBefore_   = CurrentFen();
        return CaptureStdout([this] { ended_ = EngineTurn(); });
    }
    bool        ended_ = false;
    std::string fenBefore_;
};

// Three consecutive turns below minus the threshold resign; a turn that is not
// below it in between starts the count again.
TEST_F(EngineTurnTest, ResignsAfterTheCountOfLosingTurns) {
    settings.useResign = 1;
    struct Step {
        const char* fen;
        bool        scoreLine;
        bool        resigns;
    };
    const Step steps[] = {
        { kLost, true, false },
        { kLost, true, false },
        { kEven, false, false }, // the count starts again
        { kLost, true, false },
        { kLost, true, false },
        { kLost, true, true },
    };
    int turn = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("turn " + std::to_string(++turn));
        const std::string printed = Turn(step.fen);
        const std::string line
            = "[quorvel] score is " + std::to_string(bestScore) + " | concede score is -900\n";
        EXPECT_EQ(Count(printed, line), step.scoreLine ? 1 : 0) << printed;
        EXPECT_EQ(ended_, step.resigns);
        if (step.scoreLine) {
            EXPECT_LT(bestScore, -900);
        }
        if (step.resigns) {
            // The score line, then the resignation; no move is announced or played.
            EXPECT_NE(printed.find(line + "resign\n"), std::string::npos) << printed;
            EXPECT_EQ(printed.find("\nmove "), std::string::npos) << printed;
            EXPECT_EQ(CurrentFen(), fenBefore_);
        } else {
            EXPECT_EQ(printed.find("resign"), std::string::npos) << printed;
            EXPECT_EQ(Count(printed, "\nmove "), 1) << printed;
            EXPECT_EQ(pathLength, 1);
        }
    }
}

TEST_F(EngineTurnTest, ResignationLinesForTheServer) {
    settings.useResign        = 1;
    settings.resignCountLimit = 1;
    settings.resignThreshold  = 500;
    icsMode                   = 1;
    const std::string printed = Turn(kLost);
    const std::string score   = std::to_string(bestScore);
    EXPECT_NE(printed.find("[quorvel] score is " + score
                  + " | concede score is -500\n"
                    "tellics whisper [quorvel] score is "
                  + score
                  + " | concede score is -500\n"
                    "resign\ntellics say I resign\n"),
        std::string::npos)
        << printed;
    EXPECT_TRUE(ended_);
}

// A count limit of 0 never resigns, and without use_resign nothing is said at all.
TEST_F(EngineTurnTest, NoResignation) {
    struct Row {
        int useResign;
        int limit;
    };
    const Row rows[] = { { 1, 0 }, { 0, 3 } };
    for (const Row& row : rows) {
        settings.useResign        = row.useResign;
        settings.resignCountLimit = row.limit;
        for (int turn = 0; turn < 4; ++turn) {
            const std::string printed = Turn(kLost);
            EXPECT_FALSE(ended_);
            EXPECT_EQ(printed.find("score is"), std::string::npos) << printed;
            EXPECT_EQ(printed.find("resign"), std::string::npos) << printed;
            EXPECT_EQ(pathLength, 1);
        }
    }
}

TEST_F(EngineTurnTest, ClaimsTheDrawForInsufficientMaterial) {
    settings.useInsufDraw     = 1;
    const std::string printed = Turn("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
    EXPECT_TRUE(ended_);
    EXPECT_EQ(printed.find("\n[Quorvel] endgame reached\n"), 0u) << printed;
    EXPECT_NE(printed.find("[Quorvel] claiming draw (insufficient material)\ngame is a draw\n"),
        std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("\nmove "), std::string::npos) << printed;
    EXPECT_EQ(CurrentFen(), fenBefore_);
}

TEST_F(EngineTurnTest, AnnouncesAndPlaysTheMove) {
    struct Row {
        const char* name;
        int         ics;
        int         coordinates;
        const char* fen;
        std::string announcement;
    };
    // White is in check from the queen and wins it with the rook.
    const char* const      fen  = "k7/8/8/8/8/8/8/K5qR w - - 0 1";
    const std::vector<Row> rows = {
        { "engine text", 0, 0, fen, "move  h1xg1 \n" },
        { "server copies", 1, 0, fen, "move  h1xg1 \ntellics whisper kibitz  h1xg1 \n" },
        { "coordinates", 0, 1, fen, "move h1g1\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        icsMode                   = row.ics;
        settings.coordinateMoves  = row.coordinates;
        const std::string printed = Turn(row.fen, 3);
        char              score[64];
        std::snprintf(score, sizeof score, "\nbest move score = %0.2f\n", bestScore / 100.0);
        std::string expected = row.announcement + score;
        if (row.ics) {
            std::snprintf(score, sizeof score, "tellics whisper kibitz best move score = %0.2f\n",
                bestScore / 100.0);
            expected += score;
        }
        ASSERT_GE(printed.size(), expected.size()) << printed;
        EXPECT_EQ(printed.substr(printed.size() - expected.size()), expected) << printed;
        EXPECT_FALSE(ended_);
        EXPECT_EQ(pathLength, 1);
        EXPECT_EQ(sideToMove, kBlack);
    }
}

// A mating move is announced and played, as on the GUI's board, then the engine stops.
TEST_F(EngineTurnTest, StopsAfterAnnouncingItsOwnMate) {
    const std::string printed = Turn(kMateInOne, 3);
    EXPECT_EQ(bestScore, 9999);
    const std::string tail = "move  a1-a8 \n\nbest move score = 99.99\n\ncomputer mates\n";
    ASSERT_GE(printed.size(), tail.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail) << printed;
    EXPECT_FALSE(ended_);
    EXPECT_EQ(forceMode, 1);
    EXPECT_EQ(computerSide, kBlack);
    EXPECT_EQ(pathLength, 1);
    EXPECT_EQ(CurrentFen(), "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
}

// With no legal move on the board the turn announces mate or stalemate and the engine
// stops playing by itself; no move is played.
TEST_F(EngineTurnTest, AnnouncesMateOrStalemateOnTheBoard) {
    struct Row {
        const char* fen;
        const char* announcement;
    } rows[] = {
        { "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
            "[Quorvel] Mate\ncomputer mates\n" },
        { "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "[Quorvel] Stalemate\ngame is a draw\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fen);
        const std::string printed = Turn(row.fen);
        // The search's empty line comes first (the stalemate also reaches the endgame).
        const std::string tail = "\n" + std::string(row.announcement);
        EXPECT_TRUE(printed.size() >= tail.size()
            && printed.compare(printed.size() - tail.size(), tail.size(), tail) == 0)
            << printed;
        EXPECT_FALSE(ended_);
        EXPECT_EQ(computerSide, kBlack);
        EXPECT_EQ(forceMode, 1);
        EXPECT_EQ(CurrentFen(), fenBefore_);
    }
}

TEST_F(EngineTurnTest, EndgameAnnouncedOncePerProcess) {
    struct Row {
        const char* name;
        const char* fen;
        int         analyze;
        bool        announced;
    };
    const Row rows[] = {
        { "the full board", kEven, 0, false },
        { "5080 each", "r2qk1n1/p7/8/8/8/8/P7/R2QK1N1 w - - 0 1", 0, false },
        { "never in analysis", "r2qk1n1/8/8/8/8/8/8/R2QK1N1 w - - 0 1", 1, false },
        { "exactly 5000 each", "r2qk1n1/8/8/8/8/8/8/R2QK1N1 w - - 0 1", 0, true },
        { "only once", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        analyzeMode               = row.analyze;
        const std::string printed = Turn(row.fen, 1);
        EXPECT_EQ(Count(printed, "[Quorvel] endgame reached"), row.announced ? 1 : 0) << printed;
        if (row.announced) {
            EXPECT_EQ(printed.find("\n[Quorvel] endgame reached\n"), 0u);
        }
    }
    EXPECT_EQ(endgameReached, 1);
}

// The engine offers a draw from the 240th received move on when it is not better,
// once until the counts 300, 320, 340, 360 or 380 clear its pending offer.
TEST_F(EngineTurnTest, DrawOfferSchedule) {
    settings.useDrawOffer = 1;
    struct Step {
        int         moves;
        const char* fen;
        bool        offers;
        int         pendingAfter;
    };
    const Step steps[] = {
        { 239, kPawnDown, false, 0 },
        { 240, kPawnUp, false, 0 }, // better: no offer
        { 240, kPawnDown, true, 1 },
        { 250, kPawnDown, false, 1 }, // pending
        { 300, kPawnDown, false, 0 }, // cleared
        { 301, kPawnDown, true, 1 },
        { 320, kPawnDown, false, 0 },
        { 340, kPawnDown, true, 0 }, // offered and cleared in the same turn
        { 341, kPawnDown, true, 1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.moves);
        receivedMoveCount         = step.moves;
        const std::string printed = Turn(step.fen);
        EXPECT_EQ(Count(printed, "\noffer draw\n"), step.offers ? 1 : 0) << printed;
        if (step.offers) {
            EXPECT_LE(bestScore, 0);
        }
        EXPECT_EQ(drawOffered, step.pendingAfter);
        EXPECT_EQ(printed.find("futile"), std::string::npos);
    }
}

// Two rooks alone are futile: announced once with an offer, and only with use_draw_offer.
TEST_F(EngineTurnTest, FutilePositionAnnouncedOnce) {
    const char* const futile  = "4k2r/8/8/8/8/8/8/R3K3 w - - 0 1";
    std::string       printed = Turn(futile);
    EXPECT_EQ(printed.find("futile"), std::string::npos) << "without use_draw_offer: " << printed;
    EXPECT_EQ(drawOffered, 1); // set by the census all the same
    settings.useDrawOffer = 1;
    printed               = Turn(futile);
    EXPECT_NE(printed.find("\n[Quorvel] futile position\n\noffer draw\n"), std::string::npos)
        << printed;
    printed = Turn(futile);
    EXPECT_EQ(printed.find("futile"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("offer draw"), std::string::npos) << printed;
}

TEST_F(EngineTurnTest, AnswerToTheOpponentsOffer) {
    struct Row {
        int16_t     score;
        int         pending;
        int         xboard;
        int         ics;
        std::string printed;
    };
    const std::string declined
        = "\ndraw offer declined!\nQuorvel is still optimistic about it's chances\nto win!\n";
    const std::string declinedIcs
        = "tellics say draw offer declined!\ntellics say still optimistic about my chances\n";
    const Row rows[] = {
        { -300, 0, 0, 0, "\noffer draw\n" },
        { -301, 0, 0, 0, "\noffer draw\n" },
        { -16000, 0, 0, 0, "\noffer draw\n" },
        { -299, 0, 0, 0, declined },
        { 0, 0, 0, 0, declined },
        { 500, 0, 0, 0, declined },
        { -299, 1, 0, 0, "\noffer draw\n" },
        { 500, 1, 0, 0, "\noffer draw\n" },
        { -300, 0, 0, 1, "\noffer draw\ntellics say offer draw\n" },
        { -299, 0, 0, 1, declined + declinedIcs },
        { -299, 0, 1, 0, "" }, // a GUI reads any line with these words as an offer
        { -299, 0, 1, 1, "" },
        { -300, 0, 1, 0, "\noffer draw\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.score) + " pending " + std::to_string(row.pending)
            + " xboard " + std::to_string(row.xboard) + " ics " + std::to_string(row.ics));
        bestScore   = row.score;
        drawOffered = row.pending;
        xboardMode  = row.xboard;
        icsMode     = row.ics;
        EXPECT_EQ(AnswerDrawOffer(), row.printed.find("offer draw") != std::string::npos);
        EXPECT_EQ(Line("draw"), (row.xboard ? "" : "\n> ") + row.printed);
    }
}

// A depth limit of 0 searches one iteration and moves, so the turn does not come
// round for ever.
TEST_F(EngineTurnTest, DepthLimitZeroSearchesOneIteration) {
    const std::string printed = Turn(kEven, 0);
    EXPECT_EQ(Count(printed, "\nmove "), 1) << printed;
    EXPECT_EQ(pathLength, 1);
    // In the loop: sd 0, then go; the loop must come back to reading input.
    CaptureStdout([] { HandleLine("new\n"); });
    forceMode              = 1;
    const std::string game = Run("sd 0\ngo\n");
    EXPECT_EQ(Count(game, "\nmove "), 1) << game;
    EXPECT_EQ(pathLength, 1);
}

} // namespace
} // namespace quorvel::test
