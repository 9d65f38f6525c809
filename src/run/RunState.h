#pragma once

namespace sorvane {

// Where a document's run stands; the Run commands and the start/stop button all show it.
enum class RunState {
    Idle,      // nothing runs: Run starts one
    Running,   // the engine runs: Stop and the button stop it, Run starts it anew
    Finishing, // the engine has ended and its results are being read
};

} // namespace sorvane
