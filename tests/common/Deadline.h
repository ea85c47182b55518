// Runs code that might block for good (opening a FIFO, reading a device) in a child process
// with a deadline, so that a hang fails the test instead of stopping the whole run.
#ifndef KESTREL_DEADLINE_H
#define KESTREL_DEADLINE_H

#include <functional>
#include <optional>
#include <string>

/// Runs `body` in a forked child and returns what it returned, or nothing when it did not
/// finish within `seconds` (the child is then killed) or died.
std::optional<std::string> RunWithDeadline(const std::function<std::string()>& body,
                                           double seconds);

#endif
