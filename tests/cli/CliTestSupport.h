// Running kestrel-cli from the tests, and the fixtures it is run on.
#ifndef KESTREL_CLITESTSUPPORT_H
#define KESTREL_CLITESTSUPPORT_H

#include "ChildProcess.h"

#include <string>
#include <vector>

/// Runs the built kestrel-cli with `args`, with no display in its environment.
ProcessResult RunCli(const std::vector<std::string>& args, const ProcessOptions& options = {});

/// The names of the *.json files in a folder under tests/data, sorted.
std::vector<std::string> DataFiles(const std::string& folder);

/// The file name after the last '/'.
std::string BaseName(const std::string& path);

/// A name GoogleTest accepts for a test instance: letters and digits only.
std::string TestNameOf(const std::string& file);

#endif
