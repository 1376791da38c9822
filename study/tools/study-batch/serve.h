// study-batch serve: keeps the study's host up and serves the product API to other processes
// of the user through the shared running object table, so that the batch study starter
// (Runvale) drives the study from outside: the exchange folder, start, stop and erase.
#pragma once

#include <atomic>

class CParametricStudyDlg;
class CStudyRunner;

namespace platform::runtime {
class Executor;
}

/// Serves until stop becomes non-zero (a signal, posted to the executor); the calls run on the
/// executor's thread. Writes {"serving": true, "pid": N} on standard output once the API is
/// registered and the summary at the end; returns the exit code (0, or 2 when the API cannot
/// be served).
int ServeProductApi(CParametricStudyDlg& study, CStudyRunner& runner, platform::runtime::Executor& executor,
                    const int& stop);
