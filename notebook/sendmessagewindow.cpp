#include "parts.h"

namespace yz::notebook {

void registerInternetWindows() {}

}  // namespace yz::notebook
