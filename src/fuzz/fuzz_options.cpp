// Sanitizer settings every fuzz target starts with, wherever it is run.
//
// AddressSanitizer keeps freed memory aside (256 MiB by default) to catch
// uses after free; each allocation then comes from memory never touched
// before, and the page faults and fills of that fresh memory took most of
// each run's time. A quarantine of 16 MiB still holds thousands of one
// input's blocks, so a use after free within an input is caught all the same.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
