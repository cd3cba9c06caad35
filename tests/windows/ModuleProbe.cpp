// Loads a VST3 module with nothing but the Windows loader and lists what its
// factory declares. It proves the module loads without any DLL beside it and
// exports the entry points every host calls, independently of JUCE's hosting.
//
//   module_probe.exe PATH\TO\Module.vst3\Contents\x86_64-win\Module.vst3
//
// Prints "vendor: ..." then one "class: CATEGORY | NAME" line per class, and
// exits non-zero with a reason on stderr when anything is missing.
#include <windows.h>

#include <cstdio>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"

namespace
{
using InitDllProc = bool (PLUGIN_API*) ();
using ExitDllProc = bool (PLUGIN_API*) ();
using GetFactoryProc = Steinberg::IPluginFactory* (PLUGIN_API*) ();

int fail (const char* what, const wchar_t* path)
{
    std::fprintf (stderr, "module_probe: %s (%ls, error %lu)\n", what, path, GetLastError());
    return 1;
}
} // namespace

int wmain (int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: module_probe PATH_TO_INNER_VST3_FILE\n");
        return 2;
    }

    const wchar_t* path = argv[1];
    HMODULE module = LoadLibraryW (path);
    if (module == nullptr)
        return fail ("cannot load the module", path);

    auto initDll = reinterpret_cast<InitDllProc> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    auto exitDll = reinterpret_cast<ExitDllProc> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    auto getFactory = reinterpret_cast<GetFactoryProc> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
    if (initDll == nullptr || exitDll == nullptr || getFactory == nullptr)
        return fail ("the module lacks InitDll, ExitDll or GetPluginFactory", path);

    if (! initDll())
        return fail ("InitDll failed", path);

    int result = 0;
    if (Steinberg::IPluginFactory* factory = getFactory())
    {
        Steinberg::PFactoryInfo info;
        if (factory->getFactoryInfo (&info) == Steinberg::kResultOk)
            std::printf ("vendor: %s\n", info.vendor);
        else
            result = fail ("getFactoryInfo failed", path);

        const auto count = factory->countClasses();
        for (Steinberg::int32 i = 0; i < count; ++i)
        {
            Steinberg::PClassInfo classInfo;
            if (factory->getClassInfo (i, &classInfo) != Steinberg::kResultOk)
            {
                result = fail ("getClassInfo failed", path);
                continue;
            }
            std::printf ("class: %s | %s\n", classInfo.category, classInfo.name);
        }
        if (count <= 0)
            result = fail ("the factory declares no class", path);

        factory->release();
    }
    else
    {
        result = fail ("GetPluginFactory returned nothing", path);
    }

    if (! exitDll())
        result = fail ("ExitDll failed", path);

    FreeLibrary (module);
    return result;
}
