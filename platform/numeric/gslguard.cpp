#include "numeric/gslguard.h"

#include <mutex>

#include <gsl/gsl_errno.h>

namespace yz::numeric::detail {

void ensureGslErrorsReturned()
{
    static std::once_flag once;
    std::call_once(once, [] { gsl_set_error_handler_off(); });
}

namespace {
// Also at load time, so that a caller using GSL directly is covered.
const bool kSwitchedOff = (ensureGslErrorsReturned(), true);
} // namespace

} // namespace yz::numeric::detail
