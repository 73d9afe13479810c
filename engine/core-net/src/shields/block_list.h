#pragma once
#include <string_view>

namespace net {

// The host equals an OMBRIX_BLOCK_HOSTS entry or lies below one (ASCII case ignored).
bool host_in_block_list(std::string_view host);

}  // namespace net
