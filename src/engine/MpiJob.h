#pragma once

#include <QString>

#include <cstdint>

namespace sorvane {

// This process's place in an MPI job. MPI is started only when a launcher (mpirun, srun) started
// the process: alone, the engine runs as one process without the cost of starting MPI.
class MpiJob {
public:
    // `argc` and `argv` are main's, which MPI may read.
    MpiJob(int* argc, char*** argv);
    ~MpiJob(); // ends MPI, unless `leaveAbruptly` was called
    MpiJob(const MpiJob&) = delete;
    MpiJob& operator=(const MpiJob&) = delete;

    // A process that runs alone: rank 0 of 1.
    static MpiJob& alone();

    // Whether a launcher's environment is present, so that MPI must be started.
    static bool launched();
    // How many processes the launcher says it started (Slurm's job step), 0 when it does not
    // say: more than `size()` means MPI did not join them into one job.
    static uint32_t launcherTasks();

    uint32_t rank() const { return rank_; }
    uint32_t size() const { return size_; }
    // How many processes of the job share this machine (this one included).
    uint32_t onThisMachine() const { return local_; }
    bool distributed() const { return size_ > 1; }
    // The process that writes the files and speaks to the user.
    bool writes() const { return rank_ == 0; }
    // The machine this process runs on, for messages.
    QString host() const { return host_; }

    // Ends the process's part in the job without the orderly goodbye, as after a stop request,
    // when the other processes may already be gone.
    void leaveAbruptly() { abrupt_ = true; }

private:
    MpiJob() = default;

    bool started_ = false;
    bool abrupt_ = false;
    uint32_t rank_ = 0;
    uint32_t size_ = 1;
    uint32_t local_ = 1;
    QString host_;
};

} // namespace sorvane
