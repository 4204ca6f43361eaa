#include "picture/HeifLibrary.h"

#include <dlfcn.h>

#include "ork/Error.h"

namespace imgrectify {

namespace {

[[noreturn]] void Missing(const std::string& soname) {
    const char* reason = dlerror();
    throw Error(TMessage::HeifLibraryMissing, {soname, reason != nullptr ? reason : "unknown reason"});
}

template <typename TFunction>
void Resolve(void* library, const std::string& soname, const char* name, TFunction& function) {
    function = reinterpret_cast<TFunction>(dlsym(library, name));
    if (function == nullptr) Missing(soname);
}

}  // namespace

THeifApi LoadHeifApi(const std::string& soname) {
    // Never closed: the decoders libheif registers stay loaded for the run, as when linked.
    void* library = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) Missing(soname);
    THeifApi api{};
    Resolve(library, soname, "heif_context_alloc", api.contextAlloc);
    Resolve(library, soname, "heif_context_free", api.contextFree);
    Resolve(library, soname, "heif_context_read_from_memory_without_copy", api.contextReadFromMemoryWithoutCopy);
    Resolve(library, soname, "heif_context_get_primary_image_handle", api.contextGetPrimaryImageHandle);
    Resolve(library, soname, "heif_image_handle_release", api.imageHandleRelease);
    Resolve(library, soname, "heif_image_handle_get_width", api.imageHandleGetWidth);
    Resolve(library, soname, "heif_image_handle_get_height", api.imageHandleGetHeight);
    Resolve(library, soname, "heif_image_handle_get_ispe_width", api.imageHandleGetIspeWidth);
    Resolve(library, soname, "heif_image_handle_get_ispe_height", api.imageHandleGetIspeHeight);
    Resolve(library, soname, "heif_image_handle_has_alpha_channel", api.imageHandleHasAlphaChannel);
    Resolve(library, soname, "heif_image_handle_get_raw_color_profile_size", api.imageHandleGetRawColorProfileSize);
    Resolve(library, soname, "heif_image_handle_get_raw_color_profile", api.imageHandleGetRawColorProfile);
    Resolve(library, soname, "heif_image_handle_get_list_of_metadata_block_IDs", api.imageHandleGetListOfMetadataBlockIds);
    Resolve(library, soname, "heif_image_handle_get_metadata_size", api.imageHandleGetMetadataSize);
    Resolve(library, soname, "heif_image_handle_get_metadata", api.imageHandleGetMetadata);
    Resolve(library, soname, "heif_decode_image", api.decodeImage);
    Resolve(library, soname, "heif_image_release", api.imageRelease);
    Resolve(library, soname, "heif_image_get_width", api.imageGetWidth);
    Resolve(library, soname, "heif_image_get_height", api.imageGetHeight);
    Resolve(library, soname, "heif_image_get_plane_readonly", api.imageGetPlaneReadonly);
    return api;
}

std::string HeifLibraryName() { return IMGRECTIFY_HEIF_SONAME; }

const THeifApi& HeifApi() {
    // A static initialised by a call that throws is tried again by the next call.
    static const THeifApi api = LoadHeifApi(HeifLibraryName());
    return api;
}

}  // namespace imgrectify
