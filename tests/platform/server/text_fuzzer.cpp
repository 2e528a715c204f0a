// libFuzzer target: the server's readers of caller-supplied text (server paths, lock texts,
// attribute-value strings, DNs) never crash and never let a path out of the store.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "directory_strings.h"
#include "dn.h"
#include "escape.h"
#include "file_store.h"
#include "filter_conditions.h"

using namespace quill::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> parts;
    if (FileStore::Split(text, parts))
        for (const auto& p : parts)
            if (p.empty() || p == "." || p == ".." || p.find_first_of("/\\:") != std::string::npos ||
                p.find('\0') != std::string::npos)
                std::abort();

    if (auto conditions = ParseConditions(text))
        for (const auto& [name, value] : *conditions) {
            std::string back;
            if (!UnescapeFilterValue(EscapeFilterValue(value), back) || back != value) std::abort();
        }

    std::vector<AttributeValues> values;
    if (ParseAttributeValues(text, values))
        for (const auto& av : values)
            if (av.name.empty()) std::abort();
    ParseAttributeList(text);
    ParseDn(text, "o=tessavone");
    return 0;
}
