#include "TestEnvironment.h"

#include "conversion/RenderWorkerProgram.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, TestEntry>& Entries()
{
    static std::map<std::string, TestEntry> entries;
    return entries;
}

// The test class this process runs, when it was chosen by name.
std::string& Chosen()
{
    static std::string chosen;
    return chosen;
}

} // namespace

TestEntryRegistration::TestEntryRegistration(const char* testClass, TestEntry entry)
{
    Entries().emplace(testClass, entry);
}

QStringList TestProgramArguments()
{
    if (Chosen().empty())
        return {};
    return {QString::fromStdString(Chosen())};
}

// Runs the test class named by the first argument, or the only one the program holds.
int main(int argc, char* argv[])
{
    const auto& entries = Entries();
    // The render workers the tests built; installed, they sit beside the program.
    SetRenderWorkerFolder(QStringLiteral(KV_RENDER_WORKER_FOLDER));
    if (argc >= 2) {
        const auto found = entries.find(argv[1]);
        if (found != entries.end()) {
            Chosen() = found->first;
            std::vector<char*> rest{argv[0]};
            rest.insert(rest.end(), argv + 2, argv + argc);
            rest.push_back(nullptr);
            return found->second(argc - 1, rest.data());
        }
    }
    if (entries.size() == 1)
        return entries.begin()->second(argc, argv);
    std::fprintf(stderr, "usage: %s TEST [QtTest options]\nTEST is one of:\n", argv[0]);
    for (const auto& [name, entry] : entries)
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}
