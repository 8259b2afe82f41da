// chitalka-disc check: everything a disc's structure files, trees, index and essays name that the
// reader would not find, one line per fault. See docs/checking-a-disc.md.

#include "DiscCommands.h"

#include "archive/Utils.h"
#include "check/DiscCheck.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"

#include <iostream>

int CheckCommand(const TDiscArgs& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return CommandUsage("check");
    const std::optional<std::string> disc = DiscFolderArgument(args[0]);
    if (!disc)
        return kExitUsage;
    const std::string& folder = *disc;
    // The disc's folder is the program folder; an archive there is read as the reader reads it.
    SetProgramFolderOverride(FromHostPath(folder));
    const bool hasArchive = ResolveHostFile(ProgramDir() + "interface.dat").has_value();
    if (!OpenArchive("interface.dat") && hasArchive) {
        ReportError(folder + "/interface.dat: the reader cannot open this archive");
        return kExitUsage;
    }
    const TDiscCheck check = CheckDisc();
    CloseArchive();

    for (const TDiscFault& fault : check.Faults)
        std::cout << cp1251::ToUtf8(fault.Line()) << '\n';
    const std::string figures = std::to_string(check.StructureFiles) + " structure files, " +
                                std::to_string(check.TreeFiles) + " tree files, " +
                                std::to_string(check.Essays) + " essays, " +
                                std::to_string(check.Links) + " links";
    if (check.Faults.empty())
        std::cout << "clean: " << figures << '\n';
    else
        std::cout << check.Faults.size() << (check.Faults.size() == 1 ? " fault" : " faults")
                  << " in " << figures << '\n';
    std::cout.flush();
    if (!std::cout) {
        ReportError("cannot write to standard output");
        return kExitUsage;
    }
    return check.Faults.empty() ? kExitOk : kExitFailure;
}
