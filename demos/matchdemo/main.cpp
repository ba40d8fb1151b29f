// matchdemo: the program's entry point; the demo itself is in demo.cpp.
#include "demo.h"

int main() { return platform::RunProgram(matchdemo::Program()); }
