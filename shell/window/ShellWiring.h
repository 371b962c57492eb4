// Connects the shell's services to the program's layers; called once by main().
#pragma once

namespace praxa {
void wireShellServices();
}
