// Modules of the program's own: shared objects in the program's folder holding what the program uses only
// now and then (the windows, disc recording, PDF pages), with the large libraries they need. The program
// loads each when it first needs it and keeps it until it ends, so a start loads none of those libraries.
#pragma once

#include <string>

// The address of the symbol in <program folder>/<module>.so, the module loaded at the first call. Throws
// tarnexception_t naming the module file and the loader's reason when it cannot be loaded or lacks the symbol.
void* ProgramModuleSymbol(const std::string& module, const char* symbol);
