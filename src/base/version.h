// The engine's version, as its banner and both protocols' identification give it.
#pragma once

namespace quorvel {

inline constexpr const char* kEngineVersion = "3.05wb KV";

} // namespace quorvel
