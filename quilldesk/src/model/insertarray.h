// The container library's array with insertion at a position: the segments of a goto and
// the display layers of a pane keep their order in it.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class InsertArray : public std::vector<T> {
public:
    static constexpr int ClassId = 16;
    const char* nameOf() const { return "Array"; }
    int isA() const { return ClassId; }

    // Inserts at the position, shifting the later elements up; a position past the end
    // appends.
    void InsertAt(T object, std::size_t position)
    {
        if (position >= this->size())
            this->push_back(object);
        else
            this->insert(this->begin() + static_cast<std::ptrdiff_t>(position), object);
    }
};
