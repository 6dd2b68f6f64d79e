// Linked into the test programs that open a real window, in the sanitizer build only: the
// system's GL driver keeps allocations for the life of the process from code it generated at
// run time, which no leak report can trace or suppress. Memory errors and undefined behaviour
// are still caught there; every other test program checks for leaks too.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
