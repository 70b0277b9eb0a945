#include "parts.h"

namespace yz::notebook {

void registerPlayListWindows() {}

}  // namespace yz::notebook
