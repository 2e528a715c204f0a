// The engine calls the model makes, and small readers over the engine's block-type records
// so that the rest of the model never depends on their layout.
#pragma once

#include <cstdint>
#include <cstdio>

#include <quillcore.h>


// Output flags of a block-type record.
constexpr std::uint8_t OutputGroupHeader = qpfOutputHeader;
constexpr std::uint8_t OutputExcluded = qpfOutputExcluded;
constexpr int MaxOutputs = qpfMaxOutputs;

inline int InfoOutputCount(const PowerBlockInfo* info)
{
    return info ? (info->numOutputs > MaxOutputs ? MaxOutputs : info->numOutputs) : 0;
}
inline const PowerBlockOutput& InfoOutput(const PowerBlockInfo* info, int i) { return info->outputs[i]; }
inline const char* OutputName(const PowerBlockOutput& o) { return o.name ? o.name : ""; }
