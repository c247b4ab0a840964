#include "common/ProgramModule.h"

#include "common/Paths.h"
#include "common/TarnException.h"

#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

std::string LoaderError()
{
    const char* error = ::dlerror();
    return error ? error : "no reason given";
}

} // namespace

void* ProgramModuleSymbol(const std::string& module, const char* symbol)
{
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    const std::string path = (std::filesystem::path(GetModulePath()).parent_path() / (module + ".so")).string();
    std::lock_guard lock(mutex);
    void*& handle = loaded[module];
    if (!handle) {
        // Every symbol is bound now, so a module that does not fit the program fails here, not at a later call.
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            TARN_THROW(boost::format("Unable to load the module [%s]: %s") % path % LoaderError());
    }
    void* address = ::dlsym(handle, symbol);
    if (!address)
        TARN_THROW(boost::format("The module [%s] has no [%s]: %s") % path % symbol % LoaderError());
    return address;
}
