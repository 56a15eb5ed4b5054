// Where the start light's one random number comes from: a non-negative
// integer per call. The program's entry hands in std::rand, which nothing
// seeds, so every run of the program draws the same sequence of delays; a
// test hands in its own.
#pragma once

#include <functional>

using RandomSource = std::function<int()>;
