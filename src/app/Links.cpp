#include "app/Links.h"

#include "app/AppSettings.h"

namespace imgrectify {

std::string SiteAddress() { return std::string("https://") + SiteHost + "/"; }

std::string ContactAddress() {
    return std::string("https://") + ContactPageHost + "/msgrd?v=3&uin=" + ContactNumber +
           "&site=qq&menu=yes";
}

}  // namespace imgrectify
