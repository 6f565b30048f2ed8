// The engine's line reader: every line the engine reads (commands, edit lines) comes
// through here, in pieces of at most 255 characters, from one input descriptor. It
// keeps what it has read ahead in its own buffer, so that the search can ask, without
// blocking, whether a line is waiting, and nothing is read twice or lost between the
// command loop, the editor and the search.
#pragma once

#include <cstdio>

namespace quorvel {

inline constexpr int kInputPiece = 255; // characters handed over per read at most

// Reads from this stream from now on (stdin at start), dropping anything read ahead
// from the one before. A stream with a descriptor is read with read(2) and watched
// with poll(2); one without (a memory stream) is read through the C library and never
// blocks.
void SetEngineInput(FILE* stream);

// Reads one line of at most 255 characters (a longer line comes in pieces, as from
// fgets) into a buffer of 256 bytes, waiting for it as long as it takes. Returns false
// at the end of input, and from then on.
bool ReadInputLine(char line[kInputPiece + 1]);

// Whether ReadInputLine would return at once with something new: a whole line (or a
// 255-character piece) is buffered or can be read without waiting, or the end of
// input has come and not yet been reported. Never blocks.
bool InputWaiting();

// Whether ReadInputLine has reported the end of input.
bool InputEnded();

// Whether standard output has an error or has hung up (the host no longer reads the
// engine), without reading any input; the input then counts as ended, and what was
// read ahead of it is dropped. Never blocks.
bool OutputGone();

} // namespace quorvel
