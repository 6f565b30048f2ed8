// The search's link to whichever protocol front end speaks for it: the front end
// registers what it does with the variations an iteration finds, so the search
// reaches the host without knowing which protocol is in use.
#pragma once

#include "search/variation.h"

namespace quorvel {

// Why a variation is reported.
enum class VariationEvent {
    kFirstMove,  // the first root move's result in an iteration
    kFailHigh,   // its result failed high; a re-search follows
    kFailLow,    // its result failed low; a re-search follows
    kResearched, // the re-search's result
    kNewLeader,  // a later root move took the lead
};

struct SearchHost {
    void (*reportVariation)(int depth, int score, const PathMove* chain, VariationEvent event);
};

// Makes the host the one the search reports to; nullptr restores the thinking lines.
void SetSearchHost(const SearchHost* host);

// Reports a variation of the root to the host in force. Without a registered host the
// thinking line is printed for the first move's results before any re-search.
void ReportVariation(int depth, int score, const PathMove* chain, VariationEvent event);

} // namespace quorvel
