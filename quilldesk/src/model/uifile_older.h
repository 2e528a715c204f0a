// The two older kinds of program file, read only: the binary form (the engine's part, then
// the model's binary records) and files holding nothing but the engine's part.
#pragma once

#include <cstdint>

#include <quillio.h>

#include "model/uiprog.h"

enum class OlderLoad {
    Failed,        // the caller reports the read error
    FailedQuietly, // the user has been told already
    Binary,        // records read; the caller finishes the load with the stored id counter
    EngineOnly,    // the main page laid out from the engine; the program stays modified
};

// Reads a file whose first line is not the text form's header, from its start.
OlderLoad LoadOlderProgramFile(FileBuffer& file, Program& program, std::int32_t& storedCounter);

// The engine-only form: 1 when the engine's part was read and the main page laid out.
int LoadEngineOnlyFile(FileBuffer& file, Program& program);
// Places one block the engine describes on the page; 0 when it cannot be made.
int CreatePowerBlockFromEngine(const qpfEngineBlockDesc& desc, Page* page);

// The banner of the binary form: true when the 92-byte block is one, with the version from
// its "V" text (hasVersion false when there is none).
bool ParseBinaryBanner(const unsigned char* block, std::size_t size, double& version, bool& hasVersion);
constexpr std::size_t BinaryBannerSize = 92;
