// The switch parser: every switch that acts in command-line order (/., /L, /*, /? and /C act at their
// own steps of the start-up).
#pragma once
#include "common/run_log.h"
#include "common/wwiv.h"
#include "lister/inclusion.h"
#include "lister/options.h"
#include "lister/output_guard.h"

// Applies options.args to `options`; /A makes its inclusion file, /I: the run's own VANTRIX.$$$ in
// `temporary`. A switch that ends the run throws its Ending.
void ParseSwitches(Options& options, RunLog& log, const ConfigRec& syscfg, OutputGuard& guard,
                   TemporaryInclusion& temporary);
