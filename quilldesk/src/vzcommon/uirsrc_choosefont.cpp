/*
 * Seeds the system font dialog from the start font's LOGFONT, which the dialog overwrites with the
 * choice, and returns a new font the caller owns.
 */
#include "vzcommon/uirsrc.h"

FontObject* ChooseFontObject(const FontObject& start, HWND hOwner)
{
    LOGFONT lf = {};
    GetObject(start.GetHandle(), sizeof lf, &lf);
    CHOOSEFONT cf = {};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = hOwner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_SCRIPTSONLY | CF_FORCEFONTEXIST | CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFont(&cf))
        return nullptr;
    return new FontObject(start.GetName(), lf.lfFaceName, lf.lfHeight, lf.lfWeight, lf.lfItalic);
}
