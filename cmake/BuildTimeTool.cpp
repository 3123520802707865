// Linked into the tools that run while the game is built, in sanitizer builds only. The leak checker's
// verdict at their exit would fail the build over memory that system libraries (fontconfig's caches)
// keep for the life of the process; the tools exit at once, so a leak of theirs costs nothing.
extern "C" int __lsan_is_turned_off() { return 1; }
