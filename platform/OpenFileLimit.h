#pragma once
// The limit on open files. A desktop session starts programs with a soft
// limit of 1,024, far below the hard limit; a server that holds a descriptor
// per connection would stop accepting at about a thousand clients, and the
// clients after them would wait in the listen backlog. Like Go's runtime, a
// server raises its soft limit to the hard limit at start.

#include <cstdint>

namespace orvanta::platform {

// Raises the soft limit to the hard one (to the kernel's per-process ceiling,
// fs.nr_open, when the hard limit is unlimited). Returns the soft limit in
// force afterwards; a refusal is logged and leaves the limit as it was.
std::uint64_t raiseOpenFileLimit();

}  // namespace orvanta::platform
