// The end of a process that has written what it must keep: its teardown (windows,
// objects joining their threads, static objects) runs as usual, but within a bound.
#pragma once

namespace tavrin {

// From now on the process lives at most `ms` more: a teardown that has not ended by
// then ends there, with `code`, after `lastWords` (when given: e.g. the log's queue
// written out) and one line on the standard error naming `program`. Called again, the
// bound is counted anew from that call with its `lastWords` (the first call's program
// name stays). Nothing else is flushed when the bound ends the process: call it only
// once every file that must be kept is written. False when no thread could be had for
// the bound (nothing is bounded then). With a sanitizer's runtime in the process the
// bound is at least 60 s: its checks at exit run in the teardown.
bool boundExit(int ms, int code, const char* program, void (*lastWords)() = nullptr);

} // namespace tavrin
