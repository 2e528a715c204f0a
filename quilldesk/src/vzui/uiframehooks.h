// What the program model asks of the designer above it, answered by the main frame and
// the settings file.
#pragma once

#include "model/modelhooks.h"

class FrameModelHooks : public ModelHooks {
public:
    void NotifyObjectChanged(UIObject* object, int kind, int flags) override;
    void ModifiedChanged() override;
    int ProfileInt(const char* section, const char* key, int defaultValue) override;
};
