// Time management: the budget that the protocol's clock commands set, turned into a
// soft deadline that is tested between iterations, and the hard limit that the clock
// sets, which the search itself watches every few thousand nodes.
//
// The soft deadline decides whether another iteration starts; the hard limit ends the
// iteration in progress, so that a move never takes longer than the clock can spare.
// Under a clock, an iteration also starts only when the time the last ones took says
// that it can end in time: one cut at the hard limit is mostly work thrown away.
// The clock's control (the increment, the moves to the next control) adds to the
// share of the clock. The functions take plain numbers, so that any front end
// (xboard's time, level and st, a UCI host's wtime, winc, movestogo and movetime) can
// drive the same rules.
#pragma once

#include <cstdint>

namespace quorvel {

inline constexpr int32_t kDepthOnlyBudget = 33554432; // 2^25 ms, for depth-limited searches
inline constexpr int32_t kAnalyzeBudget   = 10000000;
// The budget of a move when the GUI has given no time at all (no time, st, level or
// sd since the initialisation): a hundredth of xboard's default clock of 5 minutes.
inline constexpr int32_t kDefaultBudget = 3000;
inline constexpr int64_t kMsPerSecond   = 1000;

// What gave the budget that is in force.
enum class BudgetSource : uint8_t {
    kNone,      // no time given: the default budget since the initialisation, 0 after st 0
    kClock,     // a share of the engine's clock (time)
    kMoveTime,  // a fixed time per move (st)
    kDepthOnly, // a depth-limited search (sd): no time limit of its own
    kAnalysis,  // analysis: no time limit of its own
};

// The share of the remaining clock that one move may never pass; what is kept back
// from it for the GUI's own delays in reading the move is settings.moveOverhead.
inline constexpr int64_t kClockShareDivisor = 3;
// A search may run on past its budget to at most this many times the budget.
inline constexpr int64_t kOverrunFactor = 3;
// The part of the increment that a move's budget adds to its share of the clock.
inline constexpr int64_t kIncrementUseNumerator   = 3;
inline constexpr int64_t kIncrementUseDenominator = 4;
// With the moves to the next control known, a move gets at least the clock divided
// by the moves left plus this many, so that little of the clock is left at the control.
inline constexpr int64_t kMovesToGoMargin = 2;
// The hard limit never uses more of the clock than this fraction, less the delay.
inline constexpr int64_t kClockUseNumerator   = 4;
inline constexpr int64_t kClockUseDenominator = 5;
// An iteration starts only when it is expected to end within this many times the
// budget (and within the hard limit).
inline constexpr int64_t kIterationReachFactor = 2;
// Each iteration takes a few times as long as the one before: the factor expected
// when the last two iterations were too short to measure it, and the range the
// measured factor is held in.
inline constexpr int64_t kDefaultGrowth         = 5;
inline constexpr int64_t kMinGrowth             = 3;
inline constexpr int64_t kMaxGrowth             = 8;
inline constexpr int64_t kMeasurableIterationMs = 10;
// What a fixed time per move keeps back for the GUI.
inline constexpr int64_t kMoveTimeMarginMs = 100;
// A hard limit that no clock sets.
inline constexpr int64_t kNoHardLimit = INT64_MAX;

extern int32_t moveTimeBudget;       // the share that time, st, sd, analyze and go set (ms)
extern int32_t engineClock;          // engine's clock from time (centiseconds), base from level
extern int32_t clockIncrement;       // the increment from level
extern int     receivedMoveCount;    // moves accepted from the GUI, plus one per black; go reads it
extern int64_t searchDeadline;       // NowMs at the search start plus the budget
extern int64_t searchHardDeadline;   // NowMs past which the search stops inside an iteration
extern double  searchStartTime;      // wall clock in seconds at the search start
extern BudgetSource budgetSource;    // what set moveTimeBudget
extern int32_t      fixedMoveTimeMs; // the time per move of an st in force, 0 without one
extern int64_t      clockLeftMs;     // the clock of the last time command, -1 when unknown
extern int64_t      incrementMs;     // added to the engine's clock after each of its moves
extern int32_t      levelMoves;      // moves per control of the level in force, 0 sudden death
extern int32_t      movesToGo;       // moves to the next control as the host gave them, 0 unknown

// The control that the clock runs under: xboard's level gives the moves per control
// (the moves left are counted from the game's moves) and the increment; a UCI go gives
// the increment and the moves to go. Negative numbers count as 0.
struct ClockControl {
    int32_t movesPerControl = 0; // 0: sudden death, or the moves are not counted
    int64_t incrementMs     = 0;
    int32_t movesToGo       = 0; // 0: not given
};

// Clamps a budget computed in 64 bits to the 32-bit range.
int32_t ClampBudget(int64_t ms);

// The commands that set or adjust the time control.
void ResetTimeControl(); // initialisation: the default budget, no st, clock unknown
void ApplyTimeCommand(
    int32_t centiseconds);             // time N: the clock, and the budget unless st is in force
void ApplyMoveTimeCommand(int64_t ms); // st N (as N * 1000): the budget for every move
void ApplyDepthOnlyBudget();           // sd N
void ApplyAnalyzeBudget();             // analyze
void ApplyLevelCommand(const ClockControl& control = {}); // level: ends a time per move
void ApplyGoCommand(); // go: the adjustment by the received moves

// Whether the next search completes its first iteration whatever its budget: a
// move is always searched, whatever the clock says (0 and below included).
bool FirstIterationGuaranteed();

// The time control as the commands left it, to be kept across an initialisation.
struct TimeControlState {
    int32_t      budget;
    BudgetSource source;
    int32_t      fixedMoveTimeMs;
    int32_t      moveTimeMs;
    int64_t      clockLeftMs;
};
TimeControlState SaveTimeControl();
void             RestoreTimeControl(const TimeControlState& state);

// The moves to the next control, this move included: as the host gave them, or
// counted from the moves the side to move has played under a level's moves per
// control; 0 when unknown (sudden death).
int32_t MovesLeftInControl();

// The budget of the next search in milliseconds: under a clock the share that the
// time command gave, at least the clock over the moves left plus a margin when they
// are known, plus most of the increment, and never past the hard limit; otherwise the
// budget in force.
int64_t SearchBudgetMs();

// The hard limit of the next search in milliseconds from its start, kNoHardLimit
// for a search that only its depth or the budget ends.
int64_t HardLimitMs();

// Sets the soft deadline and the start time; the hard deadline stays open until
// ArmHardLimit sets it (the driver does so at the start of every timed search).
void StartSearchClock();
void ArmHardLimit();

// A search on the opponent's time: no deadline and no hard limit; the front end ends
// it. Its own clock starts with StartSearchClock when the expected move comes.
void StartOpenSearchClock();

// The driver reports the end of each complete iteration; NextIterationFits says
// whether another one is expected to end in time, from how long the last ones took
// (always true where the clock sets no limit: a time per move, depth, analysis).
void NoteIterationEnd();
bool NextIterationFits();

// The end of the next iteration as NextIterationFits expects it, in milliseconds from
// now, from the last two iterations' times: the last one's grown by their ratio, held
// in [kMinGrowth, kMaxGrowth], or by kDefaultGrowth when the one before was too short
// to measure.
int64_t ExpectedIterationMs(int64_t lastMs, int64_t previousMs);

double ElapsedSeconds();  // wall clock minus searchStartTime
bool   DeadlineReached(); // the soft deadline, or the hard one once armed
bool   HardLimitReached();

} // namespace quorvel
