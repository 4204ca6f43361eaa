#pragma once
// The two web addresses of the window's labels, built from the build-time settings.
#include <string>

namespace imgrectify {

// The root page of SiteHost.
std::string SiteAddress();
// The chat-contact page on ContactPageHost: path "/msgrd", query v=3, uin=ContactNumber,
// site=qq, menu=yes.
std::string ContactAddress();

}  // namespace imgrectify
