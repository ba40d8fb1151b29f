// The temporary directories of the platform's program tests.
#include "tests/platform/programs/run_process.cpp"
