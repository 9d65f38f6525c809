#include "engine/MpiJob.h"

#include "engine/MpiTransport.h"

#include <QByteArray>

#include <mpi.h>

#include <cstdlib>

namespace sorvane {
namespace {

// Variables that Open MPI's mpirun, a PMIx or PMI launcher, or a Slurm job step set in the
// environment of every process they start.
constexpr const char* launcherVariables[] = {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK",
                                             "PMI_SIZE", "SLURM_STEP_ID"};

} // namespace

bool MpiJob::launched() {
    for (const char* name : launcherVariables) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

uint32_t MpiJob::launcherTasks() {
    return qEnvironmentVariableIntValue("SLURM_STEP_NUM_TASKS");
}

MpiJob& MpiJob::alone() {
    static MpiJob job;
    return job;
}

MpiJob::MpiJob(int* argc, char*** argv) {
    if (!launched())
        return;
    MpiTransport::chooseBeforeStart();
    // The thread that writes on rank 0 is not the one that talks to the others, but only one
    // thread of a process ever calls MPI at a time.
    int provided = 0;
    MPI_Init_thread(argc, argv, MPI_THREAD_SERIALIZED, &provided);
    started_ = true;
    if (provided < MPI_THREAD_SERIALIZED) {
        std::fputs("Tarnel: error: the MPI library cannot be used from more than one thread\n",
                   stderr);
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    int rank = 0;
    int size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    rank_ = uint32_t(rank);
    size_ = uint32_t(size);
    MPI_Comm shared = MPI_COMM_NULL;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank, MPI_INFO_NULL, &shared);
    int local = 1;
    MPI_Comm_size(shared, &local);
    MPI_Comm_free(&shared);
    local_ = uint32_t(local);
    char name[MPI_MAX_PROCESSOR_NAME] = {};
    int length = 0;
    MPI_Get_processor_name(name, &length);
    host_ = QString::fromLocal8Bit(name, length);
}

MpiJob::~MpiJob() {
    if (started_ && !abrupt_)
        MPI_Finalize();
}

} // namespace sorvane
