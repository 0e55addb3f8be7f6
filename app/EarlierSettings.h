#pragma once
// Versions that took the companion's identifier as their own kept the
// server's settings in the companion's folder. A launch that goes on copies
// what those settings still mean to this version into its own folder, once,
// before anything reads them: the first bind's stored port and the identity
// the launch-agent registration compares with.

namespace orvanta {

// Logs what it carried over, or why it could not; never fails.
void carryOverEarlierSettings();

}  // namespace orvanta
