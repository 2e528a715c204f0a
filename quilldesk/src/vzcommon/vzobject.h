// Root of the designer's own classes. Objects are identities, not values: containers
// compare them by pointer, so copying and value comparison are refused at compile time.
#pragma once

class VZObject {
public:
    VZObject() = default;
    virtual ~VZObject() = default;
    // Validity hook; the statement classes of the dialog interpreter reuse it.
    virtual void AssertValid() const {}

    VZObject(const VZObject&) = delete;
    VZObject& operator=(const VZObject&) = delete;
    bool operator==(const VZObject&) const = delete;
};
