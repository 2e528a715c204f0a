// What the program model asks of the designer above it, answered by the main frame and
// the settings file; a block's finished state, properties and references by its record.
#pragma once

#include "vzsdo/blockrecordhooks.h"

class FrameModelHooks : public VZBlockRecordHooks {
public:
    void NotifyObjectChanged(UIObject* object, int kind, int flags) override;
    void ModifiedChanged() override;
    int ProfileInt(const char* section, const char* key, int defaultValue) override;
    // The page pane's snap grid (the canvas's), in model units.
    void SnapPointToGrid(Page* page, POINT& point) override;
    // The controller's server version (empty offline or without a controller).
    const char* ServerVersionText() override;
    // The imported application a copied call names joins the controller's item clipboard.
    void CopyImportToClipboard(const char* customType) override;
};
