// The temporary directories of the platform's program tests.
#include "tests/platform/program/run_process.cpp"
