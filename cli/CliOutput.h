// Writing a command's result to a file, atomically, or to standard output ("-").
#ifndef KESTREL_CLIOUTPUT_H
#define KESTREL_CLIOUTPUT_H

#include <functional>
#include <ostream>
#include <string>

/// Writes through `write` to `output` ("-": standard output). A file is replaced only once
/// `write` returned true and everything reached it; otherwise it stays as it was. Reports a
/// failure to write, in a message that begins with `what` ("cannot write the project"), and
/// returns false; a false from `write` is reported by `write` itself.
bool WriteCliOutput(const std::string& output, const std::string& what,
                    const std::function<bool(std::ostream&)>& write);

#endif
