#include "picture/TiffMemory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace imgrectify {
namespace {

// No single allocation inside libtiff may exceed what the largest picture needs in RGBA.
constexpr tmsize_t kMaxSingleAllocation = static_cast<tmsize_t>(kMaxPixelCount * 4);

int KeepFirstError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    auto* source = static_cast<TTiffSource*>(user);
    if (source->firstError[0] == '\0') {
        char text[sizeof source->firstError - 64];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::snprintf(source->firstError, sizeof source->firstError, "%s%s%s",
                      module != nullptr ? module : "", module != nullptr ? ": " : "", text);
    }
    return 1;  // handled: the process-wide handler is never called
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

tmsize_t ReadFromMemory(thandle_t handle, void* target, tmsize_t size) {
    auto* source = static_cast<TTiffSource*>(handle);
    if (size <= 0 || source->position >= source->file.size()) return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(size), source->file.size() - source->position);
    std::memcpy(target, source->file.data() + source->position, count);
    source->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekInMemory(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TTiffSource*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = source->position;
    if (whence == SEEK_END) base = source->file.size();
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    source->position = base + offset;
    return source->position;
}

int CloseNothing(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<TTiffSource*>(handle)->file.size(); }
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

struct TOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

TTiffHandle OpenTiffInMemory(TTiffSource& source) {
    const std::unique_ptr<TIFFOpenOptions, TOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, &source);
    // "m": libtiff reads through the functions above and never maps the file.
    return TTiffHandle(TIFFClientOpenExt("picture.tif", "rm", &source, ReadFromMemory, RefuseWrite,
                                         SeekInMemory, CloseNothing, SizeOfMemory, MapNothing,
                                         UnmapNothing, options.get()));
}

}  // namespace imgrectify
