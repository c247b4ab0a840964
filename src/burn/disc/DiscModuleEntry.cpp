/*
 * Hands out one static function table, valid while the module stays loaded.
 */
#include "burn/disc/DiscModule.h"

const DiscModuleFunctions* TarnDiscModuleFunctions()
{
    static const DiscModuleFunctions functions{&CreateDiscMaster, &CreateFileSystemImage};
    return &functions;
}
