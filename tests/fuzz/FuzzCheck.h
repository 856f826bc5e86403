#pragma once

// A fuzz target's own check: a broken promise of the reader stops the run where libFuzzer sees it.
inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
