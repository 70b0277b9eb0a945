#include "parts.h"

namespace yz::notebook {

void registerSpeechWindows() {}

}  // namespace yz::notebook
