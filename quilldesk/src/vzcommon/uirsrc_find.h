// Lookup by name shared by the drawing-resource tables.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

// The first element of that name (case-sensitive; the oldest wins), or null.
template <class T>
T* FindNamed(const std::vector<std::unique_ptr<T>>& items, const char* name)
{
    for (const auto& item : items)
        if (std::strcmp(item->GetName() ? item->GetName() : "", name ? name : "") == 0)
            return item.get();
    return nullptr;
}
