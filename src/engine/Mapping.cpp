#include "engine/Mapping.h"

#include "ork/Extended.h"

namespace imgrectify {

TSourcePoint MapPixelCoordinates(const TMapping& mapping, int32_t i, int32_t j) {
    const auto& m = mapping.m;
    const Extended ei = i;
    const Extended ej = j;
    const Extended a = XSub(XMul(ei, m[3]), m[1]);
    const Extended b = XSub(XMul(ei, m[5]), m[4]);
    const Extended d = XSub(XMul(ej, m[3]), m[2]);
    const Extended e = XSub(XMul(ej, m[5]), m[8]);
    const Extended f = XSub(m[6], ei);
    const Extended g = XSub(m[7], ej);
    const double numeratorX = StoreDouble(XSub(XMul(f, e), XMul(g, b)));
    const double denominatorX = StoreDouble(XSub(XMul(a, e), XMul(d, b)));
    const double sx = StoreDouble(XDiv(numeratorX, denominatorX));
    const double numeratorY = StoreDouble(XSub(XMul(f, d), XMul(g, a)));
    const double denominatorY = StoreDouble(XSub(XMul(b, d), XMul(e, a)));
    const double sy = StoreDouble(XDiv(numeratorY, denominatorY));
    return {sx, sy};
}

TSourcePosition MapPixelExact(const TMapping& mapping, int32_t i, int32_t j) {
    const TSourcePoint s = MapPixelCoordinates(mapping, i, j);
    TSourcePosition p;
    p.xr = Low32(RoundToInt64(s.sx));
    p.xt = Low32(TruncToInt64(s.sx));
    p.yr = Low32(RoundToInt64(s.sy));
    p.yt = Low32(TruncToInt64(s.sy));
    return p;
}

}  // namespace imgrectify
