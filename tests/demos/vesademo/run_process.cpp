// The end-to-end tests' process runner, shared with the platform's program tests.
#include "tests/platform/program/run_process.cpp"
