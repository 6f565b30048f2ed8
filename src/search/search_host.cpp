#include "search/search_host.h"

namespace quorvel {

namespace {
const SearchHost* currentHost = nullptr; // the registered front end, nullptr for none
} // namespace

void SetSearchHost(const SearchHost* host) {
    currentHost = host;
}

void ReportVariation(int depth, int score, const PathMove* chain, VariationEvent event) {
    if (currentHost != nullptr) {
        currentHost->reportVariation(depth, score, chain, event);
        return;
    }
    if (event == VariationEvent::kFirstMove || event == VariationEvent::kFailHigh
        || event == VariationEvent::kFailLow)
        PrintThinkingLine(depth, score, chain);
}

} // namespace quorvel
