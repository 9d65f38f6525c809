// Which point-to-point layer the engine asks Open MPI for before it starts: shared memory for a
// job wholly on this machine, nothing where the user chose or other machines take part.
#include "engine/MpiTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sorvane {
namespace {

struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> environment;
    const char* expected; // the value of OMPI_MCA_pml set, or nullptr for none
};

TEST(MpiTransport, SharedMemoryOnlyForOpenMpiJobsWhollyOnThisMachineWithoutAChoiceOfTheUser) {
    const Case cases[] = {
        {"every process here",
         {{"OMPI_COMM_WORLD_SIZE", "4"}, {"OMPI_COMM_WORLD_LOCAL_SIZE", "4"}},
         "ob1"},
        {"one process",
         {{"OMPI_COMM_WORLD_SIZE", "1"}, {"OMPI_COMM_WORLD_LOCAL_SIZE", "1"}},
         "ob1"},
        {"some on other machines",
         {{"OMPI_COMM_WORLD_SIZE", "8"}, {"OMPI_COMM_WORLD_LOCAL_SIZE", "4"}},
         nullptr},
        {"the user's layer",
         {{"OMPI_COMM_WORLD_SIZE", "4"},
          {"OMPI_COMM_WORLD_LOCAL_SIZE", "4"},
          {"OMPI_MCA_pml", "ucx"}},
         nullptr},
        {"the user's empty choice",
         {{"OMPI_COMM_WORLD_SIZE", "4"}, {"OMPI_COMM_WORLD_LOCAL_SIZE", "4"}, {"OMPI_MCA_pml", ""}},
         nullptr},
        {"another launcher (Slurm, PMIx)", {{"PMIX_RANK", "0"}, {"SLURM_STEP_ID", "3"}}, nullptr},
        {"no local size", {{"OMPI_COMM_WORLD_SIZE", "4"}}, nullptr},
        {"sizes that are no numbers",
         {{"OMPI_COMM_WORLD_SIZE", "four"}, {"OMPI_COMM_WORLD_LOCAL_SIZE", "four"}},
         nullptr},
        {"no processes",
         {{"OMPI_COMM_WORLD_SIZE", "0"}, {"OMPI_COMM_WORLD_LOCAL_SIZE", "0"}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.environment)
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        const auto setting = MpiTransport::sharedMemorySetting(environment);
        if (!c.expected) {
            EXPECT_FALSE(setting.has_value());
            continue;
        }
        ASSERT_TRUE(setting.has_value());
        EXPECT_EQ(setting->first.toStdString(), "OMPI_MCA_pml");
        EXPECT_EQ(setting->second.toStdString(), c.expected);
    }
}

} // namespace
} // namespace sorvane
