// A run the BBS started for a caller: the chain file's name from the command line, and the caller's
// name, terminal and port read from it.
#pragma once
#include <string>
#include <vector>

#include "common/run_log.h"
#include "lister/remote.h"

// CHAIN.TXT, or "CHAIN." and the node number of the last "/." argument in three digits when that is
// above 1; *node gets that number.
std::string ChainFileName(const std::vector<std::string>& args, unsigned* node);
// Logs the chain, reads the caller from `chain` into `link` and checks the caller's modem, which
// sets OnLine when it is usable. Ends the run with reason 3 or 4 when the file is missing or cannot
// be read (Ending).
void ReadChainFile(const std::string& chain, unsigned node, RunLog& log, RemoteLink& link);
