// chitalka-disc check: everything a disc's structure files, trees, index and essays name that the
// reader would not find, one line per fault. See docs/checking-a-disc.md.

#include "DiscCommands.h"

#include "archive/Utils.h"
#include "check/DiscCheck.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/Language.h"

#include <iostream>

int CheckCommand(const TDiscArgs& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return CommandUsage("check");
    // The report speaks the language of the help: Russian under a Russian locale.
    const bool russian = RussianMessages();
    const std::optional<std::string> disc = DiscFolderArgument(args[0], russian);
    if (!disc)
        return kExitUsage;
    const std::string& folder = *disc;
    // The disc's folder is the program folder; an archive there is read as the reader reads it.
    SetProgramFolderOverride(FromHostPath(folder));
    const bool hasArchive = ResolveHostFile(ProgramDir() + "interface.dat").has_value();
    if (!OpenArchive("interface.dat") && hasArchive) {
        ReportError(folder + (russian ? "/interface.dat: читалка не может открыть этот архив"
                                      : "/interface.dat: the reader cannot open this archive"));
        return kExitUsage;
    }
    const TDiscCheck check = CheckDisc(russian);
    CloseArchive();

    for (const TDiscFault& fault : check.Faults)
        std::cout << cp1251::ToUtf8(fault.Line()) << '\n';
    std::cout << CheckSummary(check, russian) << '\n';
    std::cout.flush();
    if (!std::cout) {
        ReportError(russian ? "не удаётся писать в стандартный вывод"
                            : "cannot write to standard output");
        return kExitUsage;
    }
    return check.Faults.empty() ? kExitOk : kExitFailure;
}
