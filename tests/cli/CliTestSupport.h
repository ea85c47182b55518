// Running kestrel-cli from the tests, and the fixtures it is run on.
#ifndef KESTREL_CLITESTSUPPORT_H
#define KESTREL_CLITESTSUPPORT_H

#include "ChildProcess.h"

#include <string>
#include <vector>

/// Runs the built kestrel-cli with `args`, with no display in its environment.
ProcessResult RunCli(const std::vector<std::string>& args, const ProcessOptions& options = {});

/// The file name after the last '/'.
std::string BaseName(const std::string& path);

#endif
