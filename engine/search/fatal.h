// fatal.h -- the engine's fatal reporter: the message on standard error, then an abort.
#ifndef PAIRREG_ENGINE_FATAL_H
#define PAIRREG_ENGINE_FATAL_H

extern "C" {
// Prints the printf-style message to standard error as it stands (no prefix,
// no added line end), flushes it and aborts without running exit handlers.
[[noreturn]] void Error(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
}

#endif  // PAIRREG_ENGINE_FATAL_H
