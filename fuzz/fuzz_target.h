// SPDX-License-Identifier: GPL-2.0-or-later
// What every fuzz target provides, and the check its invariants use. A
// target is built twice: against libFuzzer for a fuzzing run, and against
// replay_main.cpp, which feeds it the kept corpus as a plain test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A broken invariant is a finding: abort, so that libFuzzer keeps the input.
inline void fuzz_require(bool holds, const char* invariant) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
}
