#pragma once

namespace yz::numeric::detail {

// GSL's default error handler aborts the process. Every entry point that
// calls GSL runs this first; the handler is switched off once, for good, so
// that every GSL failure comes back as a status code we can test.
void ensureGslErrorsReturned();

} // namespace yz::numeric::detail
