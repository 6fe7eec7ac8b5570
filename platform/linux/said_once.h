// Lines on standard error that another program can make the program say again and again (a
// refused bus address set over and over): each is said once.
#pragma once

#include <string>

namespace platform::linux_backend {

// Writes the line (with its newline) to standard error unless the same line was written
// already by this function. The lines remembered are bounded: past that many different ones,
// the rest are not said at all.
void sayOnce(const std::string& line);

} // namespace platform::linux_backend
