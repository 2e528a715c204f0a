// The MDI client of the main frame: the area that holds the page windows. Tile and
// Cascade are left to the frame (message 2031) so that both arrange the same way.
#pragma once

#include <owl/mdi.h>

constexpr UINT CM_RESETWINDOWS = 4199;

class UIMDIClient : public TMDIClient {
public:
    explicit UIMDIClient(TModule* module = nullptr);

    bool Create() override;

    void EvMouseMove(UINT modKeys, const TPoint& point);
    void CmTileChildren();
    void CmCascadeChildren();
    void CmResetWindows();

    DECLARE_RESPONSE_TABLE(UIMDIClient);
};
