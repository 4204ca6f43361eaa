#pragma once
// libheif, loaded when the first HEIF or AVIF file is read rather than when the program starts:
// with its decoders (x265, libde265, dav1d, aom) it takes about 6 ms of every start, and most
// runs (a JPEG's page found, a photo straightened) never read such a file.
#include <libheif/heif.h>

#include <string>

namespace imgrectify {

// The entry points the readers use, with libheif's own signatures.
struct THeifApi {
    decltype(&heif_context_alloc) contextAlloc;
    decltype(&heif_context_free) contextFree;
    decltype(&heif_context_read_from_memory_without_copy) contextReadFromMemoryWithoutCopy;
    decltype(&heif_context_get_primary_image_handle) contextGetPrimaryImageHandle;
    decltype(&heif_image_handle_release) imageHandleRelease;
    decltype(&heif_image_handle_get_width) imageHandleGetWidth;
    decltype(&heif_image_handle_get_height) imageHandleGetHeight;
    decltype(&heif_image_handle_get_ispe_width) imageHandleGetIspeWidth;
    decltype(&heif_image_handle_get_ispe_height) imageHandleGetIspeHeight;
    decltype(&heif_image_handle_has_alpha_channel) imageHandleHasAlphaChannel;
    decltype(&heif_image_handle_get_raw_color_profile_size) imageHandleGetRawColorProfileSize;
    decltype(&heif_image_handle_get_raw_color_profile) imageHandleGetRawColorProfile;
    decltype(&heif_image_handle_get_list_of_metadata_block_IDs) imageHandleGetListOfMetadataBlockIds;
    decltype(&heif_image_handle_get_metadata_size) imageHandleGetMetadataSize;
    decltype(&heif_image_handle_get_metadata) imageHandleGetMetadata;
    decltype(&heif_decode_image) decodeImage;
    decltype(&heif_image_release) imageRelease;
    decltype(&heif_image_get_width) imageGetWidth;
    decltype(&heif_image_get_height) imageGetHeight;
    decltype(&heif_image_get_plane_readonly) imageGetPlaneReadonly;
};

// The system's libheif (the soname this program was built against), loaded on the first call
// and kept for the rest of the run. Throws Error (HeifLibraryMissing) when it cannot be loaded
// or lacks an entry point; a later call tries again.
const THeifApi& HeifApi();

// The soname HeifApi loads.
std::string HeifLibraryName();

// The same from the library of that name, loaded anew: for tests of a missing library.
THeifApi LoadHeifApi(const std::string& soname);

}  // namespace imgrectify
