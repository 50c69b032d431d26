#pragma once
// Tests make the per-run decision of UserStore.h again, for a folder of
// their own.
#include <string>
#include <vector>

// Decides afresh with ProgramFolder (ending in '/', in the system's bytes) as
// the program's folder and StaticTrees (each ending in '/') in place of /usr/
// and /opt/; the store's folders are taken from the environment as it is now.
void DecideUserStore(const std::string& ProgramFolder, const std::vector<std::string>& StaticTrees);
