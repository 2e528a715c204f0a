// Icons from ICON resources (".ico" files compiled in) and the standard icons.
#include "internal/gdi_impl.h"
#include "internal/icon.h"
#include "internal/resource_data.h"
#include "internal/window_impl.h"

#include "windows.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QStyle>

#include <map>
#include <set>
#include <string>

namespace win::detail {

namespace {

// The image is ARGB32, because Register converts it. A shared icon belongs to LoadIcon's cache, so
// DestroyIcon must leave it alive.
struct IconObject {
    QImage image;
    bool shared = false;
};

// The icons now alive. A handle is the object's address and counts as valid only while it is in
// this set.
std::set<IconObject*>& Icons() {
    static std::set<IconObject*> icons;
    return icons;
}

// Compares the handle's value without reading through it, so null or a destroyed icon's handle
// gives null rather than an access to freed memory.
IconObject* FindIcon(HICON h) {
    auto* o = reinterpret_cast<IconObject*>(h);
    return Icons().count(o) ? o : nullptr;
}

HICON Register(QImage image, bool shared) {
    auto* o = new IconObject{image.convertToFormat(QImage::Format_ARGB32), shared};
    Icons().insert(o);
    return reinterpret_cast<HICON>(o);
}

// The largest image of an ".ico" file.
QImage ReadIco(const unsigned char* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ICO");
    QImage best;
    do {
        QImage img = reader.read();
        // The largest area wins: 16x16 (256) gives way to 32x32 (1024). Of two equal sizes the
        // first stays, so colour depth plays no part.
        if (!img.isNull() && img.width() * img.height() > best.width() * best.height()) best = img;
    } while (reader.jumpToNextImage());
    return best;
}

}  // namespace

QImage IconImage(HICON icon) {
    IconObject* o = FindIcon(icon);
    return o ? o->image : QImage();
}

}  // namespace win::detail

using namespace win::detail;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    // Shared: the same handle for the same icon of the same module.
    static std::map<std::pair<HINSTANCE, std::string>, HICON> loaded;
    // An integer name becomes "#" and its number, as in "#32512"; a text name is upper-cased, so
    // "app" and "App" share one handle.
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name))
                                           : QString::fromUtf8(name).toUpper().toStdString();
    auto it = loaded.find({instance, key});
    if (it != loaded.end()) return it->second;
    QImage image;
    if (!instance && IS_INTRESOURCE(name)) {
        EnsureApplication();
        QStyle::StandardPixmap sp;
        switch (reinterpret_cast<std::uintptr_t>(name)) {
        case 32513: sp = QStyle::SP_MessageBoxCritical; break;
        case 32514: sp = QStyle::SP_MessageBoxQuestion; break;
        case 32515: sp = QStyle::SP_MessageBoxWarning; break;
        case 32516: sp = QStyle::SP_MessageBoxInformation; break;
        case 32512: sp = QStyle::SP_DesktopIcon; break;
        // SP_CustomBase marks an id with no standard icon; the image stays null and the resource
        // lookup below gets its turn.
        default: sp = QStyle::SP_CustomBase; break;
        }
        if (sp != QStyle::SP_CustomBase) image = QApplication::style()->standardIcon(sp).pixmap(32, 32).toImage();
    }
    if (image.isNull()) {
        ResourceBytes b = FindResourceBytes(instance, name, RT_GROUP_ICON);
        if (b) image = ReadIco(b.data, b.size);
    }
    // A failure is not remembered, so a later call looks again.
    if (image.isNull()) return nullptr;
    HICON h = Register(image, true);
    loaded[{instance, key}] = h;
    return h;
}

BOOL DestroyIcon(HICON icon) {
    IconObject* o = win::detail::FindIcon(icon);
    // A shared icon answers TRUE but stays, since LoadIcon will hand out the same handle again. An
    // unknown handle answers FALSE.
    if (!o || o->shared) return o != nullptr;
    Icons().erase(o);
    delete o;
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    IconObject* o = win::detail::FindIcon(icon);
    DC* dc = FindDC(hdc);
    if (!o || !dc) return FALSE;
    QPoint at = ToDevice(dc->s, x, y);
    DrawOnSurface(*dc, [&](QPainter& p) { p.drawImage(at, o->image); }, false);
    return TRUE;
}
