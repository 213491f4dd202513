// Default options of the sanitizer runtimes for the test binary. The runtimes
// look these functions up at start-up; in a build without sanitizers they are
// never called. Options given in the environment still take precedence.

#ifndef PLINKORA_SOURCE_DIR
 #define PLINKORA_SOURCE_DIR "."
#endif

extern "C"
{
// Stop at the first finding so that a report always fails its test.
const char* __asan_default_options()
{
    return "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" PLINKORA_SOURCE_DIR "/tests/sanitizers/ubsan.supp";
}

const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" PLINKORA_SOURCE_DIR "/tests/sanitizers/tsan.supp";
}
}
