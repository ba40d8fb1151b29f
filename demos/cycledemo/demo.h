// cycledemo as a program to start: its name, the units it initialises in their
// order and its main block. main.cpp runs it; tests run it in-process.
#pragma once

#include "platform/program.h"

namespace cycledemo {

platform::Program Program();

}  // namespace cycledemo
